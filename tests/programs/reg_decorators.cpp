// Decorators of self-registered cases and suites: a time limit, expected failures, a prerequisite
// by path, labels and a disabled case, and a suite's time limit for each of its cases.
#include <orvel/test.hpp>

namespace {
volatile unsigned long spins = 0;
void spin_forever() {
    for (;;)
        spins = spins + 1;
}
} // namespace

ORVEL_TEST_CASE(busy_loop, orvel::unit_test::timeout(1)) { spin_forever(); }

ORVEL_TEST_CASE(known_bugs, orvel::unit_test::expected_failures(2)) {
    ORVEL_CHECK(1 == 2);
    ORVEL_CHECK(2 == 3);
}

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_CASE(opens) { ORVEL_CHECK(false); }
ORVEL_TEST_CASE(reads, orvel::unit_test::depends_on("storage/opens")) { ORVEL_CHECK(true); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(after_storage, orvel::unit_test::depends_on("storage"), orvel::unit_test::label("slow")) {}

ORVEL_TEST_CASE(not_ready, orvel::unit_test::disabled(), orvel::unit_test::label("wip")) { ORVEL_CHECK(false); }

ORVEL_TEST_SUITE(limited, orvel::unit_test::timeout(1))
ORVEL_TEST_CASE(inherits_the_limit) { spin_forever(); }
ORVEL_TEST_CASE(keeps_its_own, orvel::unit_test::timeout(3)) {}
ORVEL_TEST_SUITE_END()
