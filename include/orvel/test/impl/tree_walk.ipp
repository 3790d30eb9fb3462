#ifndef ORVEL_TEST_IMPL_TREE_WALK_IPP
#define ORVEL_TEST_IMPL_TREE_WALK_IPP

#include <orvel/test/detail/framework_state.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/shared_fixtures.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/skip.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ctime>
#include <string>
#include <vector>

#include <time.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace core {

// Whether the calling thread is running a test case's body (and its finish notifications).
thread_local bool runs_case = false;

// Nanoseconds on the monotonic clock, which the C library reads without a system call.
long long monotonic_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The longest time between two cases, in nanoseconds, over which the processor clock is not read again.
constexpr long long carry_limit = 20000;
constexpr long long ns_per_clock_tick = 1000000000LL / CLOCKS_PER_SEC;

unsigned long elapsed_since(std::clock_t start) {
    std::clock_t const stop = std::clock();
    return static_cast<unsigned long>(static_cast<double>(stop - start) / CLOCKS_PER_SEC * 1000000.0);
}

void framework_impl::visit(test_case const& tc) {
    if (tc.is_disabled() || !tc.check_dependencies()) {
        case_end_carried = false;
        notify([&](test_observer& o) { o.test_unit_skipped(tc); });
        return;
    }
    if (run_case(tc))
        throw test_aborted();
}

bool framework_impl::run_case(test_case const& tc) {
    notify([&](test_observer& o) { o.test_unit_start(tc); });

    bool stops = false;
    {
        std::clock_t const start = case_start_clock();
        current_case_scope const running(*this, tc.identifier, start);

        run_status const status = unit_test_monitor.execute_and_translate(tc);
        if (skip_request const* const skip = requested_skip()) {
            notify([&](test_observer& o) { o.test_case_skipped(tc, skip->reason, skip->file, skip->line); });
            forget_skip();
        }

        std::clock_t const stop = std::clock();
        last_case_end = stop;
        last_case_end_wall = monotonic_now();
        case_end_carried = true;
        unsigned long const elapsed =
            static_cast<unsigned long>(static_cast<double>(stop - start) / CLOCKS_PER_SEC * 1000000.0);
        // A fatal error stops the run, and so does the failure that --abort_after stops at.
        stops = status <= run_fatal_error || run_control::failure_limit_reached();
        if (stops)
            notify([](test_observer& o) { o.test_aborted(); });
        notify([&](test_observer& o) { o.test_unit_finish(tc, elapsed); });
    }
    return stops;
}

// The running thread's processor time between two cases is at most the time that passed between
// them, which the monotonic clock gives without a system call; where that is short, the previous
// case's end plus the time since stands for a reading. It is off by at most carry_limit per
// thread: late when the thread was taken off the processor meanwhile, early by what other threads
// ran meanwhile (the processor clock counts every thread of the process). A nested run inside the
// body finds nothing carried: the enclosing body's time is not its case's.
std::clock_t framework_impl::case_start_clock() {
    bool const carried = case_end_carried;
    case_end_carried = false;
    if (carried) {
        long long const gap = monotonic_now() - last_case_end_wall;
        if (gap >= 0 && gap < carry_limit)
            return last_case_end + static_cast<std::clock_t>(gap / ns_per_clock_tick);
    }
    return std::clock();
}

bool framework_impl::test_suite_start(test_suite const& ts) {
    case_end_carried = false;
    if (ts.is_disabled() || !ts.check_dependencies()) {
        notify([&](test_observer& o) { o.test_unit_skipped(ts); });
        return false;
    }
    notify([&](test_observer& o) { o.test_unit_start(ts); });
    set_up_shared_fixtures(ts);
    return true;
}

void framework_impl::test_suite_finish(test_suite const& ts) {
    case_end_carried = false;
    tear_down_shared_fixtures(ts);
    notify([&](test_observer& o) { o.test_unit_finish(ts, 0); });
}

// A fixture whose set-up failed is not there to destroy; the suite's cases run all the same.
void framework_impl::set_up_shared_fixtures(test_suite const& ts) {
    std::vector<shared_fixture>* const fixtures = shared_fixtures_of(ts.identifier);
    if (!fixtures)
        return;
    current_case_scope const in_suite(*this, ts.identifier, std::clock());
    for (shared_fixture& fixture : *fixtures) {
        std::string const what = std::string("set-up of the shared fixture \"") + fixture.type_name + '"';
        unit_test_monitor.execute_step(callback0<int>([&fixture] {
                                           fixture.made = fixture.make();
                                           return 0;
                                       }),
                                       what);
    }
}

void framework_impl::tear_down_shared_fixtures(test_suite const& ts) {
    std::vector<shared_fixture>* const fixtures = shared_fixtures_of(ts.identifier);
    if (!fixtures)
        return;
    current_case_scope const in_suite(*this, ts.identifier, std::clock());
    for (auto fixture = fixtures->rbegin(); fixture != fixtures->rend(); ++fixture) {
        if (!fixture->made)
            continue;
        void* const made = fixture->made;
        fixture->made = nullptr;
        std::string const what = std::string("tear-down of the shared fixture \"") + fixture->type_name + '"';
        unit_test_monitor.execute_step(callback0<int>([&fixture, made] {
                                           fixture->destroy(made);
                                           return 0;
                                       }),
                                       what);
    }
}

// Under the checks lock: a check on another thread reads the current case under it.
void framework_impl::set_current_case(unit_id id, std::clock_t started) {
    checks_locked const locked;
    current_case_id = id;
    current_case_started = started;
    runs_case = id != invalid_unit_id;
    invalidate_fast_pass();
}

} // namespace core

bool on_case_thread() { return core::runs_case; }

bool run_case_here(test_case const& tc) { return core::state().run_case(tc); }

void make_current_case(unit_id id) { core::state().set_current_case(id, std::clock()); }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
