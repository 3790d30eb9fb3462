#include <orvel/test/impl/matchers.ipp>
