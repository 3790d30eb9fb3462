// Header-only use by a program with its own init_unit_test_suite: the test_main adapter is left out.
#define ORVEL_TEST_NO_TEST_MAIN_ADAPTER
#include <orvel/test/included.hpp>
