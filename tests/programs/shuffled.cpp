// A program of registered cases, one of which fails, for runs in a shuffled order.
#include <orvel/test.hpp>

ORVEL_TEST_SUITE(order)

ORVEL_TEST_CASE(first) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(second) { ORVEL_CHECK(1 + 1 == 3); }
ORVEL_TEST_CASE(third) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(fourth) { ORVEL_CHECK(true); }

ORVEL_TEST_SUITE_END()
