#ifndef ORVEL_TEST_IMPL_UNIT_TEST_MONITOR_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_MONITOR_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/context.hpp>
#include <orvel/test/detail/subcase_runs.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/skip.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <chrono>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace case_monitor {

// Adapts a test case body to the int-returning callable that the execution monitor runs: 1 when
// the body ran to its end (the monitor gives 0 for a body left by a failed critical check).
struct completed_run_wrapper {
    explicit completed_run_wrapper(callback0<ut_detail::unused> const& body) : wrapped(body) {}

    int operator()() const {
        wrapped();
        return 1;
    }

    callback0<ut_detail::unused> const& wrapped;
};

// The body of the case being run. The monitor runs one callable over it, built once, so that running
// a case allocates nothing.
inline callback0<ut_detail::unused>& running_body() {
    static callback0<ut_detail::unused> body;
    return body;
}

inline callback0<int> const& running_body_call() {
    static callback0<int> const call{completed_run_wrapper(running_body())};
    return call;
}

// Makes a case's body the running one for the scope's lifetime; the enclosing case's is running again
// afterwards (a body may run a tree of its own).
class running_body_scope {
public:
    explicit running_body_scope(callback0<ut_detail::unused> const& body) : enclosing_(running_body()) {
        running_body() = body;
    }
    running_body_scope(running_body_scope const&) = delete;
    running_body_scope& operator=(running_body_scope const&) = delete;
    ~running_body_scope() { running_body() = enclosing_; }

private:
    callback0<ut_detail::unused> const enclosing_;
};

run_status status_of(execution_error kind) {
    switch (kind) {
    case error_none:
        return run_ok;
    case error_system:
        return run_system_error;
    case error_timeout:
        return run_timeout;
    case error_general_fatal:
    case error_system_fatal:
        return run_fatal_error;
    default:
        return run_exception;
    }
}

// The seconds left of a time limit (0: none) since start, at least one.
int time_left(unsigned int time_limit, std::chrono::steady_clock::time_point start) {
    if (time_limit == 0)
        return 0;
    auto const spent =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    long long const left = static_cast<long long>(time_limit) - spent.count();
    return left > 0 ? static_cast<int>(left) : 1;
}

} // namespace case_monitor
} // namespace ut_detail

// One run of the body, for one leaf of its subcases. Its time limit is what is left of the case's.
run_status unit_test_monitor_t::run_once(test_case const& tc, int time_limit, ut_detail::subcase_runs& runs,
                                         bool& more_runs) {
    bool completed = false;
    run_status status = run_ok;
    // A run left by a jump (a signal) leaves its context scopes behind; the next run must not see them.
    ut_detail::context_scope const* const context = ut_detail::context_scope::innermost();
    try {
        ut_detail::case_monitor::running_body_scope const running(tc.body);
        completed = execute(ut_detail::case_monitor::running_body_call(), runtime_config::catch_sys_errors(),
                            time_limit) != 0;
    } catch (execution_exception const& ex) {
        runs.report_error_place();
        framework::exception_caught(ex);
        framework::test_unit_aborted();
        status = ut_detail::case_monitor::status_of(ex.kind);
    }
    ut_detail::context_scope::resume_at(context);
    more_runs = runs.end_run(completed);
    return status;
}

// The body runs once per leaf of its subcases (once when it has none); a time-out or a fatal error
// ends the case, as a skip does.
run_status unit_test_monitor_t::execute_and_translate(test_case const& tc) {
    // A case without a time limit of its own gets the one given for every case, if any.
    unsigned int const time_limit = tc.time_limit != 0 ? tc.time_limit : runtime_config::time_limit();
    ut_detail::forget_skip();
    ut_detail::subcase_runs runs;
    std::chrono::steady_clock::time_point const start = std::chrono::steady_clock::now();
    run_status status = run_ok;
    for (bool more = true; more;) {
        runs.begin_run();
        run_status const outcome =
            run_once(tc, ut_detail::case_monitor::time_left(time_limit, start), runs, more);
        status = outcome < status ? outcome : status;
        more = more && status > run_timeout && !ut_detail::requested_skip();
    }
    return status;
}

run_status unit_test_monitor_t::execute_step(callback0<int> const& step, const_string what) {
    try {
        execute(step, runtime_config::catch_sys_errors(), 0);
    } catch (execution_exception const& ex) {
        std::string const explanation = std::string(what.begin(), what.end()) + ": " +
                                        std::string(ex.explanation.begin(), ex.explanation.end());
        framework::exception_caught(execution_exception(ex.kind, explanation));
        framework::test_unit_aborted();
        return ut_detail::case_monitor::status_of(ex.kind);
    }
    return run_ok;
}

} // namespace unit_test
} // namespace orvel

#endif
