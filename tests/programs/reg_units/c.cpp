#include <orvel/test.hpp>

ORVEL_TEST_CASE(in_c) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(last_in_c) {
    ORVEL_CHECK(true);
    ORVEL_CHECK(true);
}
