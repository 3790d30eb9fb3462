#ifndef ORVEL_TEST_IMPL_STUCK_RUN_IPP
#define ORVEL_TEST_IMPL_STUCK_RUN_IPP

#include <orvel/test/detail/framework_state.hpp>

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace core {

// Finishes a case in progress and then the suites it is in, innermost first, up to the root of its run.
// A case whose body ran the tree of the stuck case is ended by it too, and is aborted first.
void finish_in_progress(framework_impl& s, unit_id case_id, std::clock_t started, unit_id root,
                        bool aborted) {
    test_unit const* unit = s.unit_table.find(case_id);
    if (unit == nullptr)
        return;
    s.set_current_case(case_id, started);
    if (aborted)
        notify([&](test_observer& o) { o.test_unit_aborted(*unit); });
    unsigned long const elapsed = elapsed_since(started);
    notify([&](test_observer& o) { o.test_unit_finish(*unit, elapsed); });
    while (unit->identifier != root && (unit = s.unit_table.find(unit->parent_id)) != nullptr)
        notify([&](test_observer& o) { o.test_unit_finish(*unit, 0); });
}

void flush_standard_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// Called on a thread of the watchdog's when the running case's body cannot be interrupted: the case ends
// with `error` and stops the run as a fatal error does, every unit and run in progress is finished,
// and the program ends as main ends it. The checks lock is kept to the end, so that checks the stuck
// body still makes wait instead of changing the records meanwhile.
void finish_stuck_run(execution_exception const& error) {
    framework_impl& s = core::state();
    if (test_unit const* const stuck = s.unit_table.find(s.current_case_id))
        orvel::detail::watchdog::name_stuck_case(stuck->unit_name);
    try {
        checks_locked const locked;
        if (s.current_case_id != invalid_unit_id) {
            framework::exception_caught(error);
            framework::test_unit_aborted();
        }
        notify([](test_observer& o) { o.test_aborted(); });
        unit_id case_id = s.current_case_id;
        std::clock_t started = s.current_case_started;
        for (run_record const* run = s.innermost_run; run != nullptr; run = run->enclosing) {
            finish_in_progress(s, case_id, started, run->root, run != s.innermost_run);
            if (run->frames)
                notify([](test_observer& o) { o.test_finish(); });
            case_id = run->enclosing_case;
            started = run->enclosing_case_started;
        }
        int const code = finish_program();
        flush_standard_streams();
        std::_Exit(code);
    } catch (std::logic_error const& ex) {
        internal_error(ex.what());
    } catch (...) {
        internal_error("unknown reason");
    }
    flush_standard_streams();
    std::_Exit(internal_error_code);
}

} // namespace core
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
