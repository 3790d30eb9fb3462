#include <orvel/test/impl/signal_scope.ipp>
