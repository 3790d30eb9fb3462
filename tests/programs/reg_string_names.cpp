// Cases and suites named by strings, beside the identifier form: spaces, the characters a path
// escapes, a quote and escape sequences in the name.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <string>

namespace {

std::string split_first(std::string const& text) { return text.substr(0, text.find(',')); }

struct two {
    int value = 2;
};

} // namespace

ORVEL_TEST_CASE("splits on a comma") { ORVEL_CHECK_EQUAL(split_first("a,b"), "a"); }

ORVEL_TEST_CASE(identifier_form) { ORVEL_CHECK(true); }

ORVEL_TEST_CASE("fails, with a comma", orvel::unit_test::label("named")) { ORVEL_CHECK_EQUAL(1, 2); }

ORVEL_TEST_CASE_FIXTURE("has a \"quoted\" word\tand a tab", two) { ORVEL_CHECK_EQUAL(value, 2); }

ORVEL_TEST_SUITE("text / parsing")
ORVEL_TEST_CASE("empty input") { ORVEL_CHECK(split_first("").empty()); }
ORVEL_TEST_CASE_TEMPLATE("holds a zero", T, int, long) { ORVEL_CHECK(T(0) == 0); }
ORVEL_TEST_CASE_DATA("is short", sample, {"a", "bb"}) { ORVEL_CHECK_LT(std::string(sample).size(), 3u); }
ORVEL_TEST_SUITE_END()
