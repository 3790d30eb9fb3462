// Five registered cases that each fail one check.
#include <orvel/test.hpp>

ORVEL_TEST_SUITE(failing)

ORVEL_TEST_CASE(one) { ORVEL_CHECK(1 == 2); }
ORVEL_TEST_CASE(two) { ORVEL_CHECK(2 == 3); }
ORVEL_TEST_CASE(three) { ORVEL_CHECK(3 == 4); }
ORVEL_TEST_CASE(four) { ORVEL_CHECK(4 == 5); }
ORVEL_TEST_CASE(five) { ORVEL_CHECK(5 == 6); }

ORVEL_TEST_SUITE_END()
