/*
 * Opens the suites arithmetic and products of a.cpp again, so its cases join theirs, and adds the
 * suite strings.
 */
#include <orvel/test.hpp>

#include <string>

ORVEL_TEST_SUITE(arithmetic)
ORVEL_TEST_CASE(negates) { ORVEL_CHECK_EQUAL(-(-3), 3); }
ORVEL_TEST_SUITE(products)
ORVEL_TEST_CASE(cubes) { ORVEL_CHECK_EQUAL(2 * 2 * 2, 8); }
ORVEL_TEST_SUITE_END()
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE(strings)
ORVEL_TEST_CASE(joins) { ORVEL_CHECK_EQUAL(std::string("ab") + "c", "abc"); }
ORVEL_TEST_CASE(measures) { ORVEL_CHECK_EQUAL(std::string("abc").size(), 4u); }
ORVEL_TEST_SUITE_END()
