// Passing checks with the library's observers and the default log level allocate nothing.

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include "support/allocation_counter.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvel::unit_test;

bool is_even(int i) { return i % 2 == 0; }

// Runs body as a test case with the observers framework::init registers, at the default log
// level, and returns the allocations the body made and the case's results.
class allocation_fixture : public ::testing::Test {
protected:
    // The member log is constructed before SetUp runs, and its constructor removes all observers,
    // so these two have to be registered here, after it. Its destructor removes them again.
    void SetUp() override {
        framework::register_observer(results_collector);
        framework::register_observer(unit_test_log);
    }

    template <typename Body>
    unsigned long allocations_of(Body body) {
        unsigned long made = 0;
        test_case* const tc = new test_case("allocations", callback0<ut_detail::unused>([&] {
                                                // The counter is read inside the case, right around
                                                // body, so that what the framework allocates to
                                                // start and finish the case is not counted.
                                                unsigned long const before = test_support::allocation_count;
                                                body();
                                                made = test_support::allocation_count - before;
                                            }));
        framework::run(tc, false);
        // Read after the run, when the results are complete. If body is left by an exception, made
        // keeps its 0, so the assertion counts are what show that the checks really ran.
        passed = results_collector.results(tc->identifier).assertions_passed;
        failed = results_collector.results(tc->identifier).assertions_failed;
        return made;
    }

    test_support::log_capture log;
    unsigned long passed = 0;
    unsigned long failed = 0;
};

TEST_F(allocation_fixture, a_passing_equality_check_of_two_longs_allocates_nothing) {
    long const expected = 42;
    unsigned long const made = allocations_of([&] {
        for (long i = 0; i < 1000; ++i) {
            // The result is 42 in every round, so each of the thousand checks passes.
            long const value = 42 + i - i;
            ORVEL_CHECK_EQUAL(value, expected);
        }
    });
    EXPECT_EQ(made, 0u);
    // The results hold one passed assertion more than the checks in the body, here and in the
    // tests below.
    EXPECT_EQ(passed, 1000u + 1);
    EXPECT_EQ(failed, 0u);
    // At the default level a passing check writes nothing, so the announcement is all there is.
    EXPECT_EQ(log.text(), "Running 1 test case...\n");
}

TEST_F(allocation_fixture, passing_checks_of_every_family_allocate_nothing) {
    std::string const text = "text";
    // Made outside the body, because the vectors allocate for their elements and that must not be
    // counted.
    std::vector<int> const left{1, 2, 3};
    std::vector<int> const right{1, 2, 3};
    int const three = 3;
    unsigned long const made = allocations_of([&] {
        ORVEL_WARN(three > 0);
        ORVEL_CHECK(three > 0);
        ORVEL_REQUIRE(three > 0);
        ORVEL_CHECK_MESSAGE(three == 3, "three is " << three << " and text is " << text);
        ORVEL_CHECK_EQUAL(text, "text");
        ORVEL_CHECK_EQUAL("abc", "abc");
        ORVEL_CHECK_NE(three, 4);
        // An int against an unsigned: operands of different types must not cost an allocation
        // either.
        ORVEL_CHECK_LT(three, 4u);
        ORVEL_CHECK_LE(three, 3);
        ORVEL_CHECK_GT(three, -1);
        ORVEL_CHECK_GE(three, 3);
        ORVEL_CHECK_CLOSE(1.0, 1.0001, 0.1);
        ORVEL_CHECK_SMALL(0.0001, 0.001);
        ORVEL_CHECK_BITWISE_EQUAL(three, 3u);
        ORVEL_CHECK_PREDICATE(is_even, 4);
        // Counts as one assertion, however many elements are compared.
        ORVEL_CHECK_EQUAL_COLLECTIONS(left.begin(), left.end(), right.begin(), right.end());
        ORVEL_CHECK_NO_THROW(is_even(three));
        ORVEL_CHECK(ORVEL_IS_DEFINED(__cplusplus));
    });
    EXPECT_EQ(made, 0u);
    // One for each of the 18 check lines in the body, the warning included.
    EXPECT_EQ(passed, 18u + 1);
    EXPECT_EQ(failed, 0u);
}

TEST_F(allocation_fixture, passing_checks_with_a_message_allocate_nothing_and_build_none) {
    std::string const text = "text";
    int const three = 3;
    int built = 0;
    // Leaves a trace whenever it is evaluated, so built shows whether the operands after << are
    // touched at all and not merely whether they allocate.
    auto const counted = [&built] { return ++built; };
    unsigned long const made = allocations_of([&] {
        ORVEL_CHECK(three > 0) << "three is " << three << text << counted();
        // This check has a message argument of its own, and the streamed part comes on top of it.
        ORVEL_CHECK_MESSAGE(three == 3, "three") << text << counted();
        ORVEL_CHECK_EQUAL(text, "text") << "text is " << text << counted();
        ORVEL_CHECK_NE(three, 4) << text << counted();
        ORVEL_CHECK_CLOSE(1.0, 1.0001, 0.1) << text << counted();
        ORVEL_CHECK_PREDICATE(is_even, 4) << text << counted();
        ORVEL_CHECK_SMALL(0.0001, 0.001) << text << counted();
        ORVEL_CHECK_BITWISE_EQUAL(three, 3u) << text << counted();
    });
    EXPECT_EQ(made, 0u);
    // A single evaluated operand in any of the eight checks would make this at least 1.
    EXPECT_EQ(built, 0);
    EXPECT_EQ(passed, 8u + 1);
}

orvel::test_tools::predicate_result is_odd(int i) {
    orvel::test_tools::predicate_result result(i % 2 != 0);
    // The message is written only for an even number, is_odd(4) giving "4 is even", so a passing
    // result never starts one.
    if (!result)
        result.message() << i << " is even";
    return result;
}

TEST_F(allocation_fixture, passing_checks_of_a_predicate_result_allocate_nothing) {
    int const three = 3;
    unsigned long const made = allocations_of([&] {
        ORVEL_CHECK(is_odd(three));
        ORVEL_REQUIRE(is_odd(three));
        ORVEL_CHECK_MESSAGE(is_odd(three), "three is " << three);
        // Here the check receives the function and its argument and makes the call itself, unlike
        // the three above, which receive the finished result.
        ORVEL_CHECK_PREDICATE(is_odd, three);
    });
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(passed, 4u + 1);
}

// Counts the lines it is given and keeps nothing, so that writing to it allocates nothing.
class line_counting_sink : public std::streambuf {
public:
    std::size_t lines = 0;

protected:
    // The buffer has no put area, so each character written singly arrives here. The return value
    // is never eof, which the stream would take for a failed write.
    int_type overflow(int_type c) override {
        lines += traits_type::eq_int_type(c, '\n') ? 1 : 0;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        lines += static_cast<std::size_t>(std::count(s, s + n, '\n'));
        // Reports all characters as taken, or the stream would go into a failed state.
        return n;
    }
};

TEST_F(allocation_fixture, logged_failures_allocate_nothing_once_the_first_is_written) {
    line_counting_sink sink;
    std::ostream sink_stream(&sink);
    // Replaces the string stream of log, whose growing text would itself allocate.
    unit_test_log.set_stream(sink_stream);
    unsigned long made = 0;
    allocations_of([&] {
        long const base = 1000000;
        // The first failure comes before the counter is read, so whatever it allocates for later
        // ones to reuse is left out.
        ORVEL_CHECK_EQUAL(base + 1, base);
        unsigned long const before = test_support::allocation_count;
        for (long i = 1; i < 1000; ++i) {
            // From 1000001 to 1000999, and value + 1 up to 1001000: always seven digits, so no
            // line needs more room for its numbers than the first one.
            long const value = base + i;
            ORVEL_CHECK_EQUAL(value + 1, value);
        }
        // Used in place of the return value of allocations_of, which would include the first
        // failure.
        made = test_support::allocation_count - before;
    });
    // The log must let go of sink_stream before this function ends and destroys it; the fixture's
    // log is destroyed only later.
    unit_test_log.set_stream(std::cout);
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(failed, 1000u);
    EXPECT_EQ(sink.lines, 1000u + 1) << "the announcement and one line per failure";
}

TEST_F(allocation_fixture, failures_with_a_message_allocate_nothing_once_the_first_is_written) {
    line_counting_sink sink;
    std::ostream sink_stream(&sink);
    unit_test_log.set_stream(sink_stream);
    unsigned long made = 0;
    allocations_of([&] {
        // One lambda for all rounds, so that the first failure and the counted ones come from the
        // same check.
        auto const fail = [](long i) {
            long const base = 1000000;
            // The message grows from "row 0" to "row 999", so the later ones must fit without an
            // allocation although they are longer than the first.
            ORVEL_CHECK_EQUAL(base + i + 1, base + i) << "row " << i;
        };
        fail(0);
        unsigned long const before = test_support::allocation_count;
        for (long i = 1; i < 1000; ++i)
            fail(i);
        made = test_support::allocation_count - before;
    });
    unit_test_log.set_stream(std::cout);
    EXPECT_EQ(made, 0u);
    // The one from fail(0) and 999 from the loop: a failed check does not end the case.
    EXPECT_EQ(failed, 1000u);
}

} // namespace
