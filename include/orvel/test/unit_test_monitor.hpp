#ifndef ORVEL_TEST_UNIT_TEST_MONITOR_HPP
#define ORVEL_TEST_UNIT_TEST_MONITOR_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/singleton.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {
namespace unit_test {
namespace ut_detail {
class subcase_runs;
}

enum run_status {
    run_ok = 0,
    run_exception = -2,
    run_system_error = -3,
    run_timeout = -4,
    run_fatal_error = -5
};

// Runs one test case body under the execution monitor and turns its outcome into a status.
class unit_test_monitor_t : public execution_monitor, public singleton<unit_test_monitor_t> {
public:
    run_status execute_and_translate(test_case const& tc);
    // Runs a step of the running unit that is not a case's body (a shared fixture's set-up or
    // tear-down) in the same way; an error's explanation starts with what the step is.
    run_status execute_step(callback0<int> const& step, const_string what);

private:
    run_status run_once(test_case const& tc, int time_limit, ut_detail::subcase_runs& runs, bool& more_runs);

    friend class singleton<unit_test_monitor_t>;
    unit_test_monitor_t() = default;
};

namespace {
unit_test_monitor_t& unit_test_monitor = unit_test_monitor_t::instance();
}

} // namespace unit_test
} // namespace orvel

#endif
