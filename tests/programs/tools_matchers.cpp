// Every built-in matcher passing once and failing once, a matcher of the test program's own (with
// an explanation of a failure), matchers in the exception checks, at the three levels.
#include "tools_program.hpp"

#include <orvel/test/matchers.hpp>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvel::matchers;

// A matcher of the program's own: a small type with match, describe and, if it likes, explain.
struct is_even {
    // Comparing with 0 also rejects odd negative values, whose remainder is -1 and not 1.
    bool match(int value) const { return value % 2 == 0; }
    void describe(std::ostream& out) const { out << "is even"; }
    // Gets the same value as match, so a failure can show how the value fell short: 7 gives "7
    // leaves 1".
    void explain(int value, std::ostream& out) const { out << value << " leaves " << value % 2; }
};

// The checks come in pairs on one text, the first holding and the second failing; the last one
// stands alone and holds, with a C string as the value.
void strings() {
    std::string const text = "row 12";
    std::string const prefix = "row";
    ORVEL_CHECK_THAT(text, equals("row 12"));
    ORVEL_CHECK_THAT(text, equals("row 13"));
    ORVEL_CHECK_THAT(text, contains("w 1"));
    ORVEL_CHECK_THAT(text, contains("col"));
    ORVEL_CHECK_THAT(text, starts_with(prefix));
    ORVEL_CHECK_THAT(text, starts_with("col"));
    ORVEL_CHECK_THAT(text, ends_with("12"));
    ORVEL_CHECK_THAT(text, ends_with("2 "));
    ORVEL_CHECK_THAT(text, matches("row [0-9]+"));
    ORVEL_CHECK_THAT(text, matches("row [a-z]+"));
    ORVEL_CHECK_THAT("a C string", starts_with("a C"));
}

void numbers() {
    double const third = 1.0 / 3;
    ORVEL_CHECK_THAT(third, within_abs(0.333, 0.001));
    // The difference is about 0.033, over the allowed 0.001, while 0.333 in the check before is
    // only about 0.00033 away.
    ORVEL_CHECK_THAT(third, within_abs(0.3, 0.001));
    ORVEL_CHECK_THAT(third, within_rel(0.3333, 0.001));
    // Here 0.033 is about a tenth of the value, over the allowed hundredth; 0.3333 is off by one
    // part in ten thousand.
    ORVEL_CHECK_THAT(third, within_rel(0.3, 0.01));
    // The nearest double above 1.0, one step away, so it sits exactly on the limit of the next
    // check.
    double const next = std::nextafter(1.0, 2.0);
    ORVEL_CHECK_THAT(next, within_ulp(1.0, 1));
    // A step just above 1.0 is about 2.2e-16, so adding 1e-15 moves the value more than five steps
    // from 1.0, past the limit of 2.
    ORVEL_CHECK_THAT(next + 1e-15, within_ulp(1.0, 2));
    // NaN has no distance to a number, so even a wide limit must not accept it.
    ORVEL_CHECK_THAT(std::numeric_limits<double>::quiet_NaN(), within_ulp(1.0, 1000));
}

void ranges() {
    std::vector<int> const none;
    std::vector<int> const values = {1, 2, 3};
    std::vector<std::string> const words = {"", "b"};
    ORVEL_CHECK_THAT(none, is_empty());
    ORVEL_CHECK_THAT(values, is_empty());
    ORVEL_CHECK_THAT(values, size_is(3));
    ORVEL_CHECK_THAT(values, size_is(2));
    ORVEL_CHECK_THAT(values, contains(2));
    ORVEL_CHECK_THAT(values, contains(4));
    ORVEL_CHECK_THAT(words, contains(""));
    ORVEL_CHECK_THAT(words, contains(starts_with("c")));
    ORVEL_CHECK_THAT(values, elements_are(1, 2, 3));
    // Plain values and matchers mix by position: 1 equals 1 and 2 is even, so only 3 against 4
    // fails.
    ORVEL_CHECK_THAT(values, elements_are(1, is_even(), 4));
    ORVEL_CHECK_THAT(values, unordered_elements_are(3, 1, 2));
    // An element can serve one expectation only: the single 3 cannot meet both, and 1 is left
    // without a partner.
    ORVEL_CHECK_THAT(values, unordered_elements_are(3, 3, 2));
    // 1 and 3 lie exactly 1 away from 2, so this holds only while the tolerance includes its
    // bound.
    ORVEL_CHECK_THAT(values, each(within_abs(2, 1)));
    ORVEL_CHECK_THAT(values, each(is_even()));
}

void combinations() {
    std::string const text = "row 12";
    ORVEL_CHECK_THAT(text, all_of(starts_with("row"), ends_with("12")));
    ORVEL_CHECK_THAT(text, all_of(starts_with("row"), ends_with("13")));
    ORVEL_CHECK_THAT(text, any_of(starts_with("col"), ends_with("12")));
    ORVEL_CHECK_THAT(text, any_of(starts_with("col"), ends_with("13")));
    ORVEL_CHECK_THAT(text, not_(contains("col")));
    ORVEL_CHECK_THAT(text, not_(contains("row")));
}

void a_matcher_of_ones_own() {
    ORVEL_CHECK_THAT(4, is_even());
    ORVEL_CHECK_THAT(7, is_even());
    ORVEL_CHECK_THAT(7, not_(is_even()));
}

void matchers_in_exception_checks() {
    ORVEL_CHECK_THROWS_WITH(throw std::runtime_error("disk full"), ends_with("full"));
    // The pattern is tried on the text of the exception, which has no digit.
    ORVEL_CHECK_THROWS_WITH(throw std::runtime_error("disk full"), matches("[0-9]+"));
}

void levels_and_messages() {
    std::vector<int> const values = {1, 2};
    ORVEL_WARN_THAT(values, size_is(3)) << "a warning";
    ORVEL_CHECK_THAT(values, size_is(3)) << "rows " << values.size();
    // All three size checks fail on two elements, but only this one ends the case; the error after
    // it would show that the body went on.
    ORVEL_REQUIRE_THAT(values, size_is(3));
    ORVEL_ERROR("not reached");
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("matchers", {
                                                     {"strings", strings},
                                                     {"numbers", numbers},
                                                     {"ranges", ranges},
                                                     {"combinations", combinations},
                                                     {"a_matcher_of_ones_own", a_matcher_of_ones_own},
                                                     {"matchers_in_exception_checks", matchers_in_exception_checks},
                                                     {"levels_and_messages", levels_and_messages},
                                                 });
}
