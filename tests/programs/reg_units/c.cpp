#include <orvel/test.hpp>

ORVEL_TEST_CASE(in_c) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(last_in_c) {
    ORVEL_CHECK(true);
    ORVEL_CHECK(true);
}

// The same case name as in a suite of a.cpp: each file's names are its own.
ORVEL_TEST_SUITE(totals)
ORVEL_TEST_CASE(adds) { ORVEL_CHECK_EQUAL(1 + 2 + 3, 6); }
ORVEL_TEST_SUITE_END()
