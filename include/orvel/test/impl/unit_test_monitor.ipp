#ifndef ORVEL_TEST_IMPL_UNIT_TEST_MONITOR_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_MONITOR_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/skip.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

namespace orvel {
namespace unit_test {
namespace {

// Adapts a test case body to the int-returning callable that the execution monitor runs.
struct zero_return_wrapper {
    explicit zero_return_wrapper(callback0<ut_detail::unused> const& body) : wrapped(body) {}

    int operator()() const {
        wrapped();
        return 0;
    }

    callback0<ut_detail::unused> const& wrapped;
};

// The body of the case being run. The monitor runs one callable over it, built once, so that running
// a case allocates nothing.
callback0<ut_detail::unused>& utm_running_body() {
    static callback0<ut_detail::unused> body;
    return body;
}

callback0<int> const& utm_running_body_call() {
    static callback0<int> const call{zero_return_wrapper(utm_running_body())};
    return call;
}

// Makes a case's body the running one for the scope's lifetime; the enclosing case's is running again
// afterwards (a body may run a tree of its own).
class utm_running_body_scope {
public:
    explicit utm_running_body_scope(callback0<ut_detail::unused> const& body)
        : enclosing_(utm_running_body()) {
        utm_running_body() = body;
    }
    utm_running_body_scope(utm_running_body_scope const&) = delete;
    utm_running_body_scope& operator=(utm_running_body_scope const&) = delete;
    ~utm_running_body_scope() { utm_running_body() = enclosing_; }

private:
    callback0<ut_detail::unused> const enclosing_;
};

run_status utm_status_of(execution_error kind) {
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

} // namespace

run_status unit_test_monitor_t::execute_and_translate(test_case const& tc) {
    // A case without a time limit of its own gets the one given for every case, if any.
    unsigned int const time_limit = tc.time_limit != 0 ? tc.time_limit : runtime_config::time_limit();
    ut_detail::forget_skip();
    try {
        utm_running_body_scope const running(tc.body);
        execute(utm_running_body_call(), runtime_config::catch_sys_errors(), static_cast<int>(time_limit));
    } catch (execution_exception const& ex) {
        framework::exception_caught(ex);
        framework::test_unit_aborted();
        return utm_status_of(ex.kind);
    }
    return run_ok;
}

} // namespace unit_test
} // namespace orvel

#endif
