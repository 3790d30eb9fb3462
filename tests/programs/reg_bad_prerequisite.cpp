// A self-registered case whose prerequisite path names no unit: nothing runs.
#include <orvel/test.hpp>

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_CASE(opens) {}
ORVEL_TEST_CASE(reads, orvel::unit_test::depends_on("storage/open")) {}
ORVEL_TEST_SUITE_END()
