#include <orvel/test/impl/context.ipp>
