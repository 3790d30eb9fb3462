/*
 * Exercises the translation of what a test body does, such as returning, throwing, raising a
 * signal or overrunning its limit, into a run_status and into calls on the observers. The table
 * tests build a probe case, pass it to translate, which executes it inside the body of a second
 * case, and compare the strings that recording_observer put into events. Other tests call
 * framework::run themselves to see the order of events in a whole tree, to count allocations or to
 * let a process die. The recorder stays registered for a whole test, so the loops clear events
 * before each row.
 */
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/allocation_counter.hpp"
#include "support/runtime_options.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <vector>

// The framework refers to the tree hook; these tests build and run their trees themselves.
orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;
using orvel::execution_error;
using orvel::execution_exception;
using test_support::init_parameters;

using event_list = std::vector<std::string>;

// Writes down what the monitor tells the observers, and the end of the run.
class recording_observer : public test_observer {
public:
    explicit recording_observer(event_list& events) : events_(events) {}

    void test_finish() override { events_.push_back("test_finish"); }
    void test_aborted() override { events_.push_back("test_aborted"); }
    void test_unit_start(test_unit const& tu) override { events_.push_back("start " + tu.unit_name); }
    // The number is dropped, so expected lists need only the unit's name.
    void test_unit_finish(test_unit const& tu, unsigned long) override {
        events_.push_back("finish " + tu.unit_name);
    }
    void test_unit_skipped(test_unit const& tu) override { events_.push_back("skipped " + tu.unit_name); }
    void test_unit_aborted(test_unit const& tu) override { events_.push_back("aborted " + tu.unit_name); }
    // Code and text are joined into one entry, for example "exception 205 std::logic_error: bad".
    void exception_caught(execution_exception const& ex) override {
        events_.push_back("exception " + std::to_string(ex.code()) + " " +
                          ex.what().to_string<std::string>());
    }

private:
    // A reference, so clearing the list in a test also empties what the observer has written.
    event_list& events_;
};

test_case* make_case(char const* name, std::function<void()> body, unsigned int time_limit = 0) {
    test_case* const tc = new test_case(name, callback0<ut_detail::unused>(body));
    tc->time_limit = time_limit;
    return tc;
}

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void write_through_null() {
    // The pointer itself is volatile, so the compiler has to read it and cannot act on knowing
    // that it is null. The volatile target keeps the store from being dropped.
    int volatile* volatile p = nullptr;
    *p = 1;
}

void loop_for_a_while() {
    // Volatile keeps the loop from being optimised away. The loop is finite, so if the alarm does
    // not come the test fails in the end instead of hanging.
    long volatile spins = 0;
    for (long i = 0; i < 20000000000L; ++i)
        spins = spins + 1;
}

// The monitor reports to the running test case, so every probe is translated from inside the body
// of a case "driver" that the framework runs.
class UnitTestMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        init_parameters({});
        framework::reset_observers();
        framework::register_observer(recorder);
    }
    // The recorder is a member and is destroyed after TearDown, so the framework must let go of it
    // here.
    void TearDown() override { framework::reset_observers(); }

    // The lambda writes into the local by reference, which works because the driver has run when
    // framework::run returns. The probe is called directly, so observers see "start driver" but no
    // "start probe".
    run_status translate(test_case const& probe) {
        run_status status = run_ok;
        framework::run(make_case("driver", [&] { status = unit_test_monitor.execute_and_translate(probe); }),
                       false);
        return status;
    }

    // Declared before recorder, which binds to it and is destroyed first.
    event_list events;
    recording_observer recorder{events};
};

TEST_F(UnitTestMonitor, EachErrorKindIsToldToTheObserversAndMappedToItsStatus) {
    struct row {
        int kind;
        run_status status;
    };
    // The last two kinds are plain numbers without a named constant and fall back to
    // run_exception. Even error_none, which gives run_ok, is reported as an exception and aborts
    // the driver.
    row const rows[] = {
        {orvel::error_none, run_ok},
        {orvel::error_general, run_exception},
        {orvel::error_cpp_exception, run_exception},
        {orvel::error_system, run_system_error},
        {orvel::error_timeout, run_timeout},
        {orvel::error_general_fatal, run_fatal_error},
        {orvel::error_system_fatal, run_fatal_error},
        {1, run_exception},
        {230, run_exception},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.kind);
        events.clear();
        test_case* const probe = make_case(
            "probe", [&r] { throw execution_exception(static_cast<execution_error>(r.kind), "told"); });
        EXPECT_EQ(r.status, translate(*probe));
        EXPECT_EQ(events, (event_list{"start driver", "exception " + std::to_string(r.kind) + " told",
                                      "aborted driver", "finish driver", "test_finish"}));
    }
}

TEST_F(UnitTestMonitor, WhatABodyDoesBecomesAStatus) {
    struct row {
        char const* name;
        std::function<void()> body;
        unsigned int time_limit;
        run_status status;
        char const* exception;
    };
    // A null exception text means that neither an exception nor an abort is reported, which also
    // holds for execution_aborted. Both abort() and the null write arrive as signals, but only the
    // second counts as fatal.
    std::vector<row> const rows = {
        {"returns", [] {}, 0, run_ok, nullptr},
        {"ends with execution_aborted", [] { throw orvel::execution_aborted(); }, 0, run_ok, nullptr},
        {"throws std::logic_error", [] { throw std::logic_error("bad"); }, 0, run_exception,
         "exception 205 std::logic_error: bad"},
        {"calls abort()", [] { std::abort(); }, 0, run_system_error,
         "exception 210 signal: SIGABRT (application abort requested)"},
        {"writes through a null pointer", write_through_null, 0, run_fatal_error,
         "exception 225 signal: memory access violation"},
        {"runs past its time limit", loop_for_a_while, 1, run_timeout,
         "exception 215 signal: SIGALRM (timeout while executing function)"},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.name);
        events.clear();
        EXPECT_EQ(r.status, translate(*make_case("probe", r.body, r.time_limit)));
        event_list expected = {"start driver"};
        if (r.exception) {
            expected.push_back(r.exception);
            expected.push_back("aborted driver");
        }
        expected.insert(expected.end(), {"finish driver", "test_finish"});
        EXPECT_EQ(expected, events);
    }
}

TEST_F(UnitTestMonitor, ACaseWithoutTimeLimitRunsWithoutAlarm) {
    itimerval inside = {};
    // A running body must replace this impossible value, so the zeros below prove that the timer
    // was read and found disarmed.
    inside.it_value.tv_sec = -1;
    EXPECT_EQ(run_ok, translate(*make_case("probe", [&inside] { getitimer(ITIMER_REAL, &inside); })));
    EXPECT_EQ(0, inside.it_value.tv_sec);
    EXPECT_EQ(0, inside.it_value.tv_usec);
}

TEST_F(UnitTestMonitor, AMemoryAccessViolationStopsTheRun) {
    test_suite* const suite = new test_suite("master");
    suite->add(make_case("first", [] {}));
    suite->add(make_case("second", write_through_null));
    suite->add(make_case("third", [] {}));
    framework::run(suite, false);
    // "third" never starts. The units already started still get their finish events, with
    // test_aborted falling between the abort and the finish of "second".
    EXPECT_EQ(events, (event_list{"start master", "start first", "finish first", "start second",
                                  "exception 225 signal: memory access violation", "aborted second",
                                  "test_aborted", "finish second", "finish master", "test_finish"}));
}

TEST_F(UnitTestMonitor, RunningACaseMakesNoHeapAllocation) {
    test_case* const probe = make_case("probe", [] {});
    run_status statuses[3] = {};
    unsigned long made = 0;
    framework::run(make_case("driver",
                             [&] {
                                 // This first execution is outside the count, so anything set up
                                 // once does not matter; only the next two must allocate nothing.
                                 statuses[0] = unit_test_monitor.execute_and_translate(*probe);
                                 unsigned long const before = test_support::allocation_count;
                                 statuses[1] = unit_test_monitor.execute_and_translate(*probe);
                                 statuses[2] = unit_test_monitor.execute_and_translate(*probe);
                                 made = test_support::allocation_count - before;
                             }),
                   false);
    EXPECT_EQ(run_ok, statuses[1]);
    EXPECT_EQ(run_ok, statuses[2]);
    EXPECT_EQ(0ul, made);
}

// The previous disposition is the default one here even where a sanitizer has installed its own.
void run_null_write_without_catching() {
    // Keeps the intended crash from leaving a core file.
    rlimit const no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGSEGV, SIG_DFL);
    init_parameters({"--catch_system_errors=no"});
    framework::run(make_case("crash", write_through_null), false);
    // Reached only if the write did not kill the process; the normal exit then fails the
    // KilledBySignal check.
    std::_Exit(0);
}

TEST_F(UnitTestMonitor, WithSystemErrorsNotCaughtANullPointerWriteEndsTheProcess) {
    // The function runs in a child process, so the changed limit, signal disposition and options
    // do not reach the other tests.
    EXPECT_EXIT(run_null_write_without_catching(), ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
