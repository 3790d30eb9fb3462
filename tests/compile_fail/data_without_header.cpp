// A data case in a program that did not include <orvel/test/data.hpp>: the error names the header.
#include <orvel/test.hpp>

ORVEL_TEST_CASE_DATA(is_small, sample, {1, 3, 42}) { ORVEL_CHECK_LT(sample, 10); }
