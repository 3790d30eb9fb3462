#include <orvel/test/impl/signal_watch.ipp>
