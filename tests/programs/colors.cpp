// What colour marks: a warning, an error and a fatal error in the log, and the results in the
// report; a message, a passing case and the unit lines stay plain.
#include <orvel/test.hpp>

#include <stdexcept>

ORVEL_TEST_CASE(passes) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(warns) {
    ORVEL_MESSAGE("a message");
    ORVEL_WARN(1 + 1 == 3);
}
ORVEL_TEST_CASE(fails) { ORVEL_CHECK_EQUAL(1 + 1, 3); }
ORVEL_TEST_CASE(throws) { throw std::runtime_error("thrown on purpose"); }
