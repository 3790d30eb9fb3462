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

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>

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

    // The thread that runs the guarded call, the only one a signal may jump on.
    pthread_t owner;
    // Set while the callable runs, so that a signal jumps only into a frame that expects it.
    sig_atomic_t volatile jump_ready;

    static signal_handler* s_active_handler;

private:
    void install_alt_stack();
    void unblock_signals();
    void arm_timer(unsigned timeout);
    void rearm_after_inner_call();
    void restore_program_timer() const;
    signal_handler* enclosing_timer() const;

    // The alternate signal stack that was installed before this handler put the monitor's own in place;
    // only the outermost handler that catches signals swaps stacks.
    stack_t saved_alt_stack;
    bool owns_alt_stack;
    // The signal mask before the call. It is put back only when unblocking the monitor's signals
    // changed it or a signal ended the call, which leaves its own signal blocked.
    sigset_t saved_mask;
    bool mask_changed;
    bool jumped;
    // When the time of this call is up, on the monotonic clock: the earlier of its own limit and the
    // deadline of the enclosing call that has one.
    long long deadline;
    // Whether this call's deadline, found passed when an inner call ended, was given its one extra second.
    bool grace_given;
    // The program's own real-time timer as this call found it, and when; kept only by a call that
    // has no enclosing deadline.
    itimerval program_timer;
    long long program_timer_taken;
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

long long const exm_ns_per_second = 1000000000LL;

long long exm_monotonic_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * exm_ns_per_second + now.tv_nsec;
}

long long exm_nanoseconds(timeval t) { return t.tv_sec * exm_ns_per_second + t.tv_usec * 1000LL; }

// Arms the real-time timer to expire in `left` nanoseconds, at the earliest in a microsecond: a time
// already up expires at once. The timer's previous setting goes to `previous` when one is given.
void exm_arm_timer(long long left, timeval interval, itimerval* previous = nullptr) {
    if (left < 1000)
        left = 1000;
    itimerval value = {};
    value.it_interval = interval;
    value.it_value.tv_sec = static_cast<time_t>(left / exm_ns_per_second);
    value.it_value.tv_usec = static_cast<suseconds_t>(left % exm_ns_per_second / 1000);
    setitimer(ITIMER_REAL, &value, previous);
}

void exm_disarm_timer() {
    itimerval const off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
}

// The action that sig had before any live guarded call caught it.
struct sigaction exm_action_before_monitor(int sig) {
    struct sigaction before = {};
    before.sa_handler = SIG_DFL;
    for (signal_handler const* h = signal_handler::s_active_handler; h; h = h->previous_handler) {
        if (!h->catches_signals)
            continue;
        for (std::size_t i = 0; i < exm_caught_signal_count; ++i)
            if (exm_caught_signals[i] == sig)
                before = h->saved_actions[i];
    }
    return before;
}

// Hands sig to the disposition it had before the monitor, as if it had never been caught: the signal
// raised again is delivered as soon as the handler returns, before a faulting instruction is retried.
void exm_pass_on(int sig) {
    struct sigaction const before = exm_action_before_monitor(sig);
    sigaction(sig, &before, nullptr);
    raise(sig);
}

// Jumps back into the guarded call, on the thread that runs it only. A time-out that comes while no
// callable runs is no longer needed; one that comes on another thread is sent on to the guarded
// thread. Any other signal that cannot jump goes to the disposition it had before the monitor.
void handle_signal(int sig) {
    signal_handler* const h = signal_handler::s_active_handler;
    if (h && pthread_equal(pthread_self(), h->owner)) {
        if (h->jump_ready) {
            h->jump_ready = 0;
            siglongjmp(h->jump_buffer, sig);
        }
        if (sig == SIGALRM)
            return;
    } else if (h && sig == SIGALRM) {
        pthread_kill(h->owner, SIGALRM);
        return;
    }
    exm_pass_on(sig);
}

} // namespace

signal_handler::signal_handler(bool catch_system_errors, int timeout)
    : installed_action(), saved_actions(), jump_buffer(), previous_handler(s_active_handler),
      catches_signals(catch_system_errors), sets_timeout(timeout > 0), owner(pthread_self()), jump_ready(0),
      saved_alt_stack(), owns_alt_stack(false), saved_mask(), mask_changed(false), jumped(false), deadline(0),
      grace_given(false), program_timer(), program_timer_taken(0), alarm_expired(false) {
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
        arm_timer(static_cast<unsigned>(timeout));
    }
    unblock_signals();
}

signal_handler::~signal_handler() {
    jump_ready = 0;
    if (sets_timeout) {
        exm_disarm_timer();
        sigaction(SIGALRM, &saved_actions[exm_alarm_slot], nullptr);
    }
    if (catches_signals) {
        for (std::size_t i = 0; i < exm_caught_signal_count; ++i)
            sigaction(exm_caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            sigaltstack(&saved_alt_stack, nullptr);
    }
    s_active_handler = previous_handler;
    // Only now that the enclosing call is the active one again may its deadline expire.
    if (sets_timeout || alarm_expired) {
        if (signal_handler* const enclosing = enclosing_timer())
            enclosing->rearm_after_inner_call();
        else if (sets_timeout)
            restore_program_timer();
    }
    if (mask_changed || jumped)
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
}

void signal_handler::note_signal(int sig) {
    jumped = true;
    alarm_expired = sig == SIGALRM;
}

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

// The code under test may have blocked signals (a thread that waits for signals needs that); the
// monitor's own must still arrive while the callable runs.
void signal_handler::unblock_signals() {
    sigset_t needed;
    sigemptyset(&needed);
    if (catches_signals)
        for (int sig : exm_caught_signals)
            sigaddset(&needed, sig);
    if (sets_timeout)
        sigaddset(&needed, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &needed, &saved_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&needed, sig) == 1 && sigismember(&saved_mask, sig) == 1)
            mask_changed = true;
}

// The deadline is absolute, so inner calls that arm and disarm the timer cannot push it back. Only an
// enclosing guarded call's deadline limits this one: a pending timer of the program's own is put
// aside while the call runs.
void signal_handler::arm_timer(unsigned timeout) {
    long long const now = exm_monotonic_now();
    deadline = now + static_cast<long long>(timeout) * exm_ns_per_second;
    signal_handler const* const enclosing = enclosing_timer();
    if (enclosing && enclosing->deadline < deadline)
        deadline = enclosing->deadline;
    exm_arm_timer(deadline - now, timeval(), enclosing ? nullptr : &program_timer);
    program_timer_taken = now;
}

// An inner call has ended and taken its timer with it. A deadline that passed meanwhile ended the
// inner call; the enclosing body gets one more second, once, to learn of that before its own ends.
void signal_handler::rearm_after_inner_call() {
    long long const now = exm_monotonic_now();
    if (deadline <= now && !grace_given) {
        grace_given = true;
        deadline = now + exm_ns_per_second;
    }
    exm_arm_timer(deadline - now, timeval());
}

// The program's timer runs on as if the call had not put it aside; one that came due meanwhile
// expires at once, with the program's own SIGALRM action, which is back in place by now.
void signal_handler::restore_program_timer() const {
    if (program_timer.it_value.tv_sec == 0 && program_timer.it_value.tv_usec == 0)
        return;
    long long const elapsed = exm_monotonic_now() - program_timer_taken;
    exm_arm_timer(exm_nanoseconds(program_timer.it_value) - elapsed, program_timer.it_interval);
}

signal_handler* signal_handler::enclosing_timer() const {
    for (signal_handler* h = previous_handler; h; h = h->previous_handler)
        if (h->sets_timeout)
            return h;
    return nullptr;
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
    // The mask is not saved here: the handler puts it back, and only when it has to.
    int const sig = sigsetjmp(local_handler.jump_buffer, 0);
    if (sig == 0) {
        local_handler.jump_ready = 1;
        int const result = f();
        local_handler.jump_ready = 0;
        return result;
    }
    local_handler.note_signal(sig);
    throw detail::exm_signal_error(sig);
}

void detect_memory_leak(long) {}

} // namespace orvel

#endif
