#include <orvel/test/impl/subcase.ipp>
