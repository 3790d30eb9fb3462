#include <orvel/test/impl/test_main.ipp>
