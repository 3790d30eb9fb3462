// Registered cases with labels on a suite and a case, time limits, expected failures and a disabled
// suite, for the JSON listing.
#include <orvel/test.hpp>

namespace ut = orvel::unit_test;

ORVEL_TEST_SUITE(net, ut::label("io"))

ORVEL_TEST_CASE(connects, ut::label("slow"), ut::timeout(5)) {}
ORVEL_TEST_CASE(resolves, ut::label("io")) {}

ORVEL_TEST_SUITE(legacy, ut::disabled())
ORVEL_TEST_CASE(old_protocol) {}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(known_bug, ut::expected_failures(1)) { ORVEL_CHECK(false); }
