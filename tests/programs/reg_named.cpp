// A program that names its master suite.
#include <orvel/test.hpp>

ORVEL_TEST_PROGRAM("Named program");

ORVEL_TEST_CASE(only) { ORVEL_CHECK(true); }
