#ifndef ORVEL_TEST_EXECUTION_MONITOR_HPP
#define ORVEL_TEST_EXECUTION_MONITOR_HPP

#include <orvel/test/basic_cstring.hpp>

namespace orvel {

namespace unit_test {
template <typename R>
class callback0;
}

// The kind of an error caught by the execution monitor, by increasing severity.
enum execution_error {
    error_none = 0,
    error_general = 200,
    error_cpp_exception = 205,
    error_system = 210,
    error_timeout = 215,
    error_general_fatal = 220,
    error_system_fatal = 225
};

// One error of a guarded call: its kind and a human-readable explanation.
class execution_exception {
public:
    execution_exception(execution_error error_kind, unit_test::const_string error_explanation)
        : kind(error_kind), explanation(error_explanation) {}

    execution_error code() const { return kind; }
    unit_test::const_string what() const { return explanation; }

    execution_error kind;
    unit_test::const_string explanation;
};

// Thrown by a guarded callable to end quietly (after a failed critical check was recorded).
struct execution_aborted {};

// Runs callables so that exceptions, fatal signals and time-outs come back as execution_exception.
class execution_monitor {
public:
    // Runs f and returns its result; a timeout of 0 or less sets no time limit.
    int execute(unit_test::callback0<int> const& f, bool catch_system_errors, int timeout);

    // The inner step of execute: runs f with the signal handlers and the alarm installed.
    int catch_signals(unit_test::callback0<int> const& f, bool catch_system_errors, int timeout);
};

// Keeps the monitor's signal handling in place on the thread that makes it, for as long as it lives
// (the framework keeps one for a whole run), so that the guarded calls made meanwhile find it
// installed and only put back what their callables changed. With finish_on_signal, a SIGTERM,
// SIGINT or SIGHUP (each only when it has its default action) and, with catching on, a fatal signal
// on a thread other than the guarded one end the running guarded call with a fatal error, and every
// later one at its start; the signal is then kept for ending_signal(). A scope made while another is
// in place, or inside a guarded call, does nothing.
class signal_scope {
public:
    signal_scope(bool catch_system_errors, bool finish_on_signal);
    ~signal_scope();

    signal_scope(signal_scope const&) = delete;
    signal_scope& operator=(signal_scope const&) = delete;

private:
    bool active_;
};

// The signal that asked the process to end while a scope finishing on signals was in place, or 0.
int ending_signal();

// For a child process made by fork, in a guarded call or not: puts back the signal actions and the
// alternate stack that the monitor's live calls and scope took, as they were before the monitor,
// and forgets those calls, the scope and any signal that asked the process to end, so that the
// child runs unmonitored (a fault in it ends it as it would end a program without the monitor).
void leave_monitor_in_child();

// Flushes the standard streams and ends the process by sig, with its default action.
[[noreturn]] void end_by_signal(int sig);

// Asks for memory-leak detection; this platform offers none, so it does nothing.
void detect_memory_leak(long break_at_allocation);

} // namespace orvel

#endif
