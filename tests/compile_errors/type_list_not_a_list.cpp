// A template case over a "list" that is a single type.
#include <orvel/test.hpp>

ORVEL_TEST_CASE_TEMPLATE_LIST(zero, T, int) { ORVEL_CHECK(T(0) == 0); }
