// Self-registered cases in three translation units (a.cpp, b.cpp, c.cpp): nested suites, a suite
// opened again in the same file and in another one, and cases outside every suite.
#include <orvel/test.hpp>

ORVEL_TEST_CASE(first_in_a) { ORVEL_CHECK(1 + 1 == 2); }

ORVEL_TEST_SUITE(arithmetic)

ORVEL_TEST_CASE(adds) { ORVEL_CHECK_EQUAL(2 + 2, 4); }

ORVEL_TEST_SUITE(products)
ORVEL_TEST_CASE(multiplies) { ORVEL_CHECK_EQUAL(2 * 3, 7); }
ORVEL_TEST_CASE(squares) { ORVEL_CHECK_EQUAL(3 * 3, 9); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(subtracts) { ORVEL_CHECK(5 - 3 == 2); }

ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(between_in_a) {}

// The same suite again: its cases join the ones above.
ORVEL_TEST_SUITE(arithmetic)
ORVEL_TEST_CASE(divides) { ORVEL_CHECK_EQUAL(8 / 2, 4); }
ORVEL_TEST_SUITE_END()
