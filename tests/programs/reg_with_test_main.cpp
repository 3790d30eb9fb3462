// A program with test_main and self-registered cases: the cases join the master suite after the
// case that runs test_main.
#include <orvel/test.hpp>

ORVEL_TEST_CASE(registered) { ORVEL_CHECK_EQUAL(1 + 1, 3); }

int test_main(int, char**) {
    ORVEL_CHECK(true);
    return 0;
}

ORVEL_TEST_SUITE(more)
ORVEL_TEST_CASE(also_registered) {}
ORVEL_TEST_SUITE_END()
