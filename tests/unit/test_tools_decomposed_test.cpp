// Decomposed conditions: what a failure shows beyond the matching golden cases, what falls back to
// the plain wording, and that passing ones, like every other passing check, allocate nothing.
#define ORVEL_TEST_DECOMPOSE

#include "test_tools_support.hpp"

#include "support/allocation_counter.hpp"
#include "support/log_capture.hpp"

#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace decomposed_test {

// Comparable but with no output operator, so a failure has no values to show.
struct unprintable {
    int v;
    bool operator==(unprintable const& other) const { return v == other.v; }
};

// A comparison that explains itself.
struct explained {
    int v;
};

// In the namespace of explained, where argument-dependent lookup finds it from other namespaces.
// It returns a predicate_result instead of bool, and the message in it takes the place of the
// operand values.
orvel::test_tools::predicate_result operator==(explained const& left, explained const& right) {
    orvel::test_tools::predicate_result result(left.v == right.v);
    if (!result)
        result.message() << "explained " << left.v << " and " << right.v;
    return result;
}

} // namespace decomposed_test

namespace {

using namespace tools_test;
using decomposed_fixture = tools_fixture;

TEST_F(decomposed_fixture, conditions_that_cannot_show_values_keep_the_plain_wording) {
    run_case([] {
        decomposed_test::unprintable const one{1};
        decomposed_test::unprintable const two{2};
        ORVEL_CHECK(one == two);
        ORVEL_CHECK(decomposed_test::explained{1} == decomposed_test::explained{2});
        // Two arrays with the same text at different addresses. The casts make the operands
        // pointers, so == compares addresses and fails, though both sides print as same.
        char const first[] = "same";
        char const second[] = "same";
        ORVEL_CHECK(static_cast<char const*>(first) == static_cast<char const*>(second));
    });
    EXPECT_EQ(
        entry_texts(),
        "check |one == two| failed\n"
        "check |decomposed_test::explained{1} == decomposed_test::explained{2}| failed|. |explained 1 and 2\n"
        "check |static_cast<char const*>(first) == static_cast<char const*>(second)| failed| [|same| != "
        "|same|]\n")
        << "the condition means what it says: two pointers compare as pointers";
}

TEST_F(decomposed_fixture, a_decomposed_check_passes_and_counts_as_the_plain_one_does) {
    run_case([] {
        int const three = 3;
        // A failed WARN is logged but counted neither as passed nor as failed, which is why failed
        // is 2 below.
        ORVEL_WARN(three == 4);
        ORVEL_CHECK(three == 3);
        ORVEL_CHECK(three >= 4);
        // 3 < 3 is false and REQUIRE ends the case, so the line after it leaves no entry.
        ORVEL_REQUIRE(three < 3);
        ORVEL_ERROR("not reached");
    });
    // The recorder puts | between the fragments it is given: == sends its operands as fragments of
    // their own, while the ordering operators send one text such as [3 < 4]. A failure shows the
    // opposite operator, so a failed >= reads <.
    EXPECT_EQ(entry_texts(), "condition |three == 4| is not satisfied| [|3| != |4|]\n"
                             "check |three == 3| passed\n"
                             "check |three >= 4| failed|. |[3 < 4]\n"
                             "critical test |three < 3| failed|. |[3 >= 3]\n");
    EXPECT_EQ(observer.passed, 1);
    EXPECT_EQ(observer.failed, 2);
    EXPECT_EQ(observer.aborted, 1);
}

// The library's observers at the default log level, as framework::init registers them.
class decomposed_allocation_fixture : public ::testing::Test {
protected:
    test_support::library_log_capture log_{level_error};
};

TEST_F(decomposed_allocation_fixture, passing_decomposed_conditions_and_container_checks_allocate_nothing) {
    // These may allocate, so they exist before the case starts counting.
    std::vector<int> const left{1, 2, 3};
    std::vector<int> const right{1, 2, 3};
    std::map<int, std::string> const map{{1, "one"}};
    std::array<int, 2> const pair_of{{4, 5}};
    std::optional<int> const some(7);
    std::string const text = "text";
    unsigned long made = 0;
    test_case* const tc =
        new test_case("allocations", callback0<ut_detail::unused>([&] {
                          unsigned long const before = test_support::allocation_count;
                          for (int i = 0; i < 100; ++i) {
                              ORVEL_CHECK(i + 1 == 1 + i);
                              ORVEL_CHECK(i != -1);
                              ORVEL_CHECK(i < 100);
                              ORVEL_CHECK(i <= 99);
                              // Holds for each i from 0 to 99; a failing REQUIRE would leave the
                              // callback before made is set, and made would stay 0.
                              ORVEL_REQUIRE(i > -1);
                              ORVEL_WARN(i >= 0);
                              ORVEL_CHECK(text == "text");
                              ORVEL_CHECK(left == right);
                              // Parsed as (i >= 0) && (left == right), so the macro meets a
                              // logical operator on top of two comparisons.
                              ORVEL_CHECK(i >= 0 && left == right);
                              ORVEL_CHECK_EQUAL(left, right);
                              ORVEL_CHECK_EQUAL(map, map);
                              ORVEL_CHECK_EQUAL(pair_of, pair_of);
                              ORVEL_CHECK_EQUAL(some, std::optional<int>(7));
                              ORVEL_CHECK_EQUAL(std::make_pair(i, 'x'), std::make_pair(i, 'x'));
                          }
                          made = test_support::allocation_count - before;
                      }));
    framework::run(tc, false);
    EXPECT_EQ(made, 0u);
    // 14 checks in each of 100 rounds, the WARN and the REQUIRE included.
    EXPECT_EQ(results_collector.results(tc->identifier).assertions_passed, 1400u + 1);
    EXPECT_EQ(results_collector.results(tc->identifier).assertions_failed, 0u);
}

} // namespace
