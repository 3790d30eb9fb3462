// The whole library in the program, for the header-only modes of the signal-changes table. The
// programs define init_unit_test_suite themselves.
#define ORVEL_TEST_NO_TEST_MAIN_ADAPTER
#include <orvel/test/included.hpp>
