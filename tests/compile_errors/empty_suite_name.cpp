// An empty string as a suite's name.
#include <orvel/test.hpp>

ORVEL_TEST_SUITE("")
ORVEL_TEST_SUITE_END()
