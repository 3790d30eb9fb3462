#ifndef ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP
#define ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <cstddef>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

namespace orvel {
namespace detail {

// Carries a caught signal out of the guarded call; it never leaves execute.
struct unix_signal_exception {
    execution_error kind;
    unit_test::const_string explanation;
};

// Installs the monitor's signal handling and time limit for one guarded call and puts the previous
// state back when it goes. Live handlers form a stack, innermost first, through previous_handler.
class signal_handler {
public:
    signal_handler(bool catch_system_errors, int timeout);
    ~signal_handler();

    signal_handler(signal_handler const&) = delete;
    signal_handler& operator=(signal_handler const&) = delete;

    // Remembers the signal that ended the guarded call.
    void note_signal(int sig);

    struct sigaction installed_action;
    struct sigaction saved_actions[6];
    sigjmp_buf jump_buffer;
    signal_handler* previous_handler;
    bool catches_signals;
    bool sets_timeout;

    static signal_handler* s_active_handler;

private:
    void install_alt_stack();
    void arm_alarm(unsigned timeout);
    void disarm_alarm();
    bool enclosing_sets_timeout() const;

    // The alternate signal stack that was installed before this handler put the monitor's own in place;
    // only the outermost handler that catches signals swaps stacks.
    stack_t saved_alt_stack;
    bool owns_alt_stack;
    // The seconds the alarm had left when this handler armed its own, and the seconds it armed.
    unsigned enclosing_alarm;
    unsigned armed_alarm;
    bool alarm_expired;
};

signal_handler* signal_handler::s_active_handler = nullptr;

namespace {

// The signals caught as system errors, in the order their actions are set and saved; SIGALRM's saved
// action follows theirs.
std::size_t const exm_caught_signal_count = 5;
int const exm_caught_signals[exm_caught_signal_count] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT};
std::size_t const exm_alarm_slot = exm_caught_signal_count;

// Handlers run here while signals are caught, so that a stack overflow can still be reported. One
// static area, reused by every guarded call.
std::size_t const exm_alt_stack_size = 64 * 1024;
alignas(16) char exm_alt_stack[exm_alt_stack_size];

// The explanation of the most recent error raised by the monitor.
char message_buffer[512];

// Does nothing but the jump: everything else happens back in catch_signals.
void handle_signal(int sig) { siglongjmp(signal_handler::s_active_handler->jump_buffer, sig); }

} // namespace

signal_handler::signal_handler(bool catch_system_errors, int timeout)
    : installed_action(), saved_actions(), jump_buffer(), previous_handler(s_active_handler),
      catches_signals(catch_system_errors), sets_timeout(timeout > 0), saved_alt_stack(),
      owns_alt_stack(false), enclosing_alarm(0), armed_alarm(0), alarm_expired(false) {
    s_active_handler = this;
    if (!catches_signals && !sets_timeout)
        return;
    installed_action.sa_handler = &handle_signal;
    installed_action.sa_flags = catches_signals ? SA_ONSTACK : 0;
    sigemptyset(&installed_action.sa_mask);
    if (catches_signals) {
        install_alt_stack();
        for (std::size_t i = 0; i < exm_caught_signal_count; ++i)
            sigaction(exm_caught_signals[i], &installed_action, &saved_actions[i]);
    }
    if (sets_timeout) {
        sigaction(SIGALRM, &installed_action, &saved_actions[exm_alarm_slot]);
        arm_alarm(static_cast<unsigned>(timeout));
    }
}

signal_handler::~signal_handler() {
    if (sets_timeout) {
        disarm_alarm();
        sigaction(SIGALRM, &saved_actions[exm_alarm_slot], nullptr);
    } else if (alarm_expired && enclosing_sets_timeout()) {
        // An enclosing call's alarm ended this call; its deadline has passed but must still hold.
        alarm(1);
    }
    if (catches_signals) {
        for (std::size_t i = 0; i < exm_caught_signal_count; ++i)
            sigaction(exm_caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            sigaltstack(&saved_alt_stack, nullptr);
    }
    s_active_handler = previous_handler;
}

void signal_handler::note_signal(int sig) { alarm_expired = sig == SIGALRM; }

void signal_handler::install_alt_stack() {
    for (signal_handler const* h = previous_handler; h; h = h->previous_handler)
        if (h->owns_alt_stack)
            return;
    stack_t own = {};
    own.ss_sp = exm_alt_stack;
    own.ss_size = exm_alt_stack_size;
    // This fails only when running on an alternate stack already; the handlers then use that one.
    owns_alt_stack = sigaltstack(&own, &saved_alt_stack) == 0;
}

// A pending alarm (an enclosing call's deadline) is never overrun: the shorter of the two is armed.
void signal_handler::arm_alarm(unsigned timeout) {
    enclosing_alarm = alarm(timeout);
    armed_alarm = timeout;
    if (enclosing_alarm != 0 && enclosing_alarm < timeout) {
        alarm(enclosing_alarm);
        armed_alarm = enclosing_alarm;
    }
}

// Cancels this call's alarm and arms again what is left of the enclosing one, at least a second.
void signal_handler::disarm_alarm() {
    unsigned const left = alarm(0);
    if (enclosing_alarm == 0)
        return;
    unsigned const remaining = enclosing_alarm - armed_alarm + left;
    alarm(remaining > 0 ? remaining : 1);
}

bool signal_handler::enclosing_sets_timeout() const {
    for (signal_handler const* h = previous_handler; h; h = h->previous_handler)
        if (h->sets_timeout)
            return true;
    return false;
}

namespace {

unix_signal_exception exm_signal_error(int sig) {
    switch (sig) {
    case SIGTRAP:
        return {error_system, "signal: SIGTRAP (perhaps integer divide by zero)"};
    case SIGABRT:
        return {error_system, "signal: SIGABRT (application abort requested)"};
    case SIGFPE:
        return {error_system, "signal: SIGFPE (arithmetic exception)"};
    case SIGSEGV:
    case SIGBUS:
        return {error_system_fatal, "signal: memory access violation"};
    case SIGALRM:
        return {error_timeout, "signal: SIGALRM (timeout while executing function)"};
    default:
        return {error_system, "signal: unrecognized signal"};
    }
}

// Appends the characters of text up to its first NUL, as many as fit before the buffer's last byte.
std::size_t exm_append(std::size_t length, unit_test::const_string text) {
    for (char const* p = text.begin(); p != text.end() && *p != '\0' && length < sizeof message_buffer - 1;
         ++p)
        message_buffer[length++] = *p;
    return length;
}

[[noreturn]] void raise_execution_error(execution_error kind, unit_test::const_string first,
                                        unit_test::const_string second) {
    std::size_t length = exm_append(0, first);
    length = exm_append(length, second);
    message_buffer[length] = '\0';
    throw execution_exception(kind, unit_test::const_string(message_buffer, length));
}

} // namespace
} // namespace detail

int execution_monitor::execute(unit_test::callback0<int> const& f, bool catch_system_errors, int timeout) {
    using detail::raise_execution_error;
    try {
        return catch_signals(f, catch_system_errors, timeout);
    } catch (execution_aborted const&) {
        return 0;
    } catch (char const* text) {
        raise_execution_error(error_cpp_exception, "C string: ", text);
    } catch (std::string const& text) {
        raise_execution_error(error_cpp_exception, "std::string: ", text);
    } catch (std::bad_alloc const& ex) {
        raise_execution_error(error_cpp_exception, "std::bad_alloc: ", ex.what());
    } catch (std::bad_cast const& ex) {
        raise_execution_error(error_cpp_exception, "std::bad_cast: ", ex.what());
    } catch (std::bad_typeid const& ex) {
        raise_execution_error(error_cpp_exception, "std::bad_typeid: ", ex.what());
    } catch (std::bad_exception const& ex) {
        raise_execution_error(error_cpp_exception, "std::bad_exception: ", ex.what());
    } catch (std::domain_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::domain_error: ", ex.what());
    } catch (std::invalid_argument const& ex) {
        raise_execution_error(error_cpp_exception, "std::invalid_argument: ", ex.what());
    } catch (std::length_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::length_error: ", ex.what());
    } catch (std::out_of_range const& ex) {
        raise_execution_error(error_cpp_exception, "std::out_of_range: ", ex.what());
    } catch (std::range_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::range_error: ", ex.what());
    } catch (std::overflow_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::overflow_error: ", ex.what());
    } catch (std::underflow_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::underflow_error: ", ex.what());
    } catch (std::logic_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::logic_error: ", ex.what());
    } catch (std::runtime_error const& ex) {
        raise_execution_error(error_cpp_exception, "std::runtime_error: ", ex.what());
    } catch (std::exception const& ex) {
        raise_execution_error(error_cpp_exception, "std::exception: ", ex.what());
    } catch (detail::unix_signal_exception const& ex) {
        raise_execution_error(ex.kind, ex.explanation, unit_test::const_string());
    } catch (execution_exception const&) {
        throw;
    } catch (...) {
        raise_execution_error(error_cpp_exception, "unknown type", unit_test::const_string());
    }
}

// The frames of f that are active when a signal arrives are abandoned by the jump, unwound by nothing.
int execution_monitor::catch_signals(unit_test::callback0<int> const& f, bool catch_system_errors,
                                     int timeout) {
    detail::signal_handler local_handler(catch_system_errors, timeout);
    int const sig = sigsetjmp(detail::signal_handler::s_active_handler->jump_buffer, 1);
    if (sig == 0)
        return f();
    local_handler.note_signal(sig);
    throw detail::exm_signal_error(sig);
}

void detect_memory_leak(long) {}

} // namespace orvel

#endif
