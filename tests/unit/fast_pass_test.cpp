// How passing checks reach the observers: with the library's observers only they skip check_impl
// and the observer calls; an observer that wants passed assertions gets every one of them without
// taking the fast path away from the others.

#include <orvel/test.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/progress_monitor.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/allocation_counter.hpp"
#include "support/log_capture.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;
using test_support::make_case;

// Counts the assertion results it is told of; wants passed ones unless told otherwise.
class counting_observer : public test_observer {
public:
    explicit counting_observer(bool wants_passed = true) : wants_passed_(wants_passed) {}

    void assertion_result(bool passed) override { ++(passed ? passed_seen : failed_seen); }
    bool wants_passed_assertions() const override { return wants_passed_; }

    unsigned long passed_seen = 0;
    unsigned long failed_seen = 0;

private:
    bool wants_passed_;
};

// Only the events this observer cares about are overridden; the others do nothing.
class finish_counter : public test_observer {
public:
    void test_unit_finish(test_unit const&, unsigned long) override { ++finished; }

    unsigned long finished = 0;
};

// What one case of passing checks did: its passed assertions and the allocations of the checks.
struct checks_outcome {
    unsigned long passed;
    unsigned long allocations;
};

class fast_pass_fixture : public ::testing::Test {
protected:
    // Runs a case of `count` passing checks of two kinds after a first one that sets the fast path up.
    checks_outcome run_passing_checks(int count) {
        checks_outcome outcome{};
        test_case* const tc = make_case("checks", [&] {
            ORVEL_CHECK(true);
            unsigned long const before = test_support::allocation_count;
            for (int i = 0; i < count; ++i) {
                if (i % 2 == 0)
                    ORVEL_CHECK(i >= 0);
                else
                    ORVEL_CHECK_EQUAL(i, i);
            }
            outcome.allocations = test_support::allocation_count - before;
        });
        framework::run(tc, false);
        outcome.passed = results_collector.results(tc->identifier).assertions_passed;
        return outcome;
    }

    test_support::log_capture log;
};

// A check that goes through check_impl tells every observer, wanted or not; one that takes the
// fast path with nothing but the count to update tells none. An observer that declines passed
// assertions therefore witnesses which way the checks went.
TEST_F(fast_pass_fixture, the_library_s_observers_alone_take_the_fast_path) {
    counting_observer witness(false);
    framework::register_observer(results_collector);
    framework::register_observer(unit_test_log);
    framework::register_observer(progress_monitor);
    framework::register_observer(witness);
    progress_monitor.set_stream(log.stream());
    checks_outcome const outcome = run_passing_checks(1000);
    progress_monitor.set_stream(std::cout);
    // The first check, the thousand, and the collector's own check at the end of the case.
    EXPECT_EQ(outcome.passed, 1002u);
    EXPECT_EQ(outcome.allocations, 0u);
    EXPECT_EQ(witness.passed_seen, 0u);
}

TEST_F(fast_pass_fixture, an_observer_that_wants_passed_assertions_gets_every_one) {
    counting_observer listener;
    framework::register_observer(results_collector);
    framework::register_observer(unit_test_log);
    framework::register_observer(listener);
    checks_outcome const outcome = run_passing_checks(1000);
    EXPECT_EQ(outcome.passed, 1002u);
    EXPECT_EQ(listener.passed_seen, 1002u);
    EXPECT_EQ(listener.failed_seen, 0u);
    // The collector and the log still skip check_impl: nothing is allocated.
    EXPECT_EQ(outcome.allocations, 0u);
}

TEST_F(fast_pass_fixture, an_observer_that_declines_passed_assertions_still_sees_failures) {
    counting_observer declining(false);
    framework::register_observer(results_collector);
    framework::register_observer(declining);
    checks_outcome const outcome = run_passing_checks(10);
    EXPECT_EQ(outcome.passed, 12u);
    EXPECT_EQ(declining.passed_seen, 0u);

    test_case* const failing = make_case("failing", [] { ORVEL_CHECK(false); });
    framework::run(failing, false);
    EXPECT_EQ(declining.failed_seen, 1u);
    EXPECT_EQ(results_collector.results(failing->identifier).assertions_failed, 1u);
}

// Without the collector registered exactly once nothing stands for the observers' counting, and
// every passed check goes through check_impl to all of them: the case's 11 checks counted twice,
// and the collector's own check at the end of the case made twice and counted twice each time.
TEST_F(fast_pass_fixture, the_collector_registered_twice_counts_every_check_twice) {
    framework::register_observer(results_collector);
    framework::register_observer(results_collector);
    checks_outcome const outcome = run_passing_checks(10);
    EXPECT_EQ(outcome.passed, 26u);
}

TEST_F(fast_pass_fixture, follows_the_observers_as_they_change_in_a_body) {
    counting_observer listener;
    framework::register_observer(results_collector);
    test_case* const tc = make_case("changing", [&] {
        ORVEL_CHECK(true);
        framework::register_observer(listener);
        ORVEL_CHECK(true);
        ORVEL_CHECK(true);
        framework::reset_observers();
        framework::register_observer(results_collector);
        ORVEL_CHECK(true);
    });
    framework::run(tc, false);
    EXPECT_EQ(listener.passed_seen, 2u);
    EXPECT_EQ(results_collector.results(tc->identifier).assertions_passed, 5u);
}

TEST_F(fast_pass_fixture, counts_into_the_new_record_after_the_records_are_emptied) {
    framework::register_observer(results_collector);
    test_case* const tc = make_case("twice", [] {
        ORVEL_CHECK(true);
        ORVEL_CHECK(true);
    });
    framework::run(tc, false);
    // A second run empties the collector's records; the counts must go to the new record.
    framework::run(tc, false);
    EXPECT_EQ(results_collector.results(tc->identifier).assertions_passed, 3u);
}

TEST_F(fast_pass_fixture, a_passed_check_outside_a_test_case_is_declined) {
    framework::register_observer(results_collector);
    EXPECT_FALSE(orvel::test_tools::tt_detail::pass_fast("p.cpp", 1));
}

TEST_F(fast_pass_fixture, an_observer_overrides_only_the_events_it_needs) {
    finish_counter finishes;
    framework::register_observer(results_collector);
    framework::register_observer(finishes);
    test_case* const tc = make_case("one", [] { ORVEL_CHECK(true); });
    framework::run(tc, false);
    EXPECT_EQ(finishes.finished, 1u);
    EXPECT_EQ(results_collector.results(tc->identifier).assertions_passed, 2u);
}

} // namespace
