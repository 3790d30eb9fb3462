// A test program whose tree hook supplies no tree: main reports an internal framework error.
#include <orvel/test.hpp>

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }
