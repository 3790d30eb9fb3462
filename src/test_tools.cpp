#include <orvel/test/impl/test_tools.ipp>
