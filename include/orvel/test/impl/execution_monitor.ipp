#ifndef ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP
#define ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/detail/deadlines.hpp>
#include <orvel/test/detail/ended_context.hpp>
#include <orvel/test/detail/guarded_call.hpp>
#include <orvel/test/detail/run_scope.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/exception_translator.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <cerrno>
#include <cstddef>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>

namespace orvel {
namespace detail {
namespace monitor {

// SIGALRM's saved action follows those of the caught signals.
std::size_t const alarm_slot = caught_signal_count;

alignas(16) char alt_stack[alt_stack_size];

// The explanation of the most recent error raised by the monitor.
char message_buffer[512];

struct sigaction monitor_action(void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    return action;
}

#if defined(__x86_64__) && defined(__linux__)
// Sets the alternate stack with the stack pointer at 0 for the one system call, which touches no
// stack: outside any alternate stack, whatever its bounds.
void set_alt_stack_off_stack(stack_t const& stack) {
    long result = SYS_sigaltstack;
    __asm__ volatile("mov %%rsp, %%r12\n\t"
                     "xor %%esp, %%esp\n\t"
                     "syscall\n\t"
                     "mov %%r12, %%rsp"
                     : "+a"(result)
                     : "D"(&stack), "S"(nullptr)
                     : "rcx", "r11", "r12", "memory");
}
#endif

// The kernel refuses to change the alternate stack while the thread's stack pointer lies within the
// current one, and after sigstack() (which names only the top of an area, and so leaves its end
// open) the whole stack may; the call is then made from outside it, with every signal blocked
// meanwhile, since none could be delivered there.
void put_back_alt_stack(stack_t const& stack) {
    int const saved_errno = errno;
    if (sigaltstack(&stack, nullptr) != 0 && errno == EPERM) {
#if defined(__x86_64__) && defined(__linux__)
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        set_alt_stack_off_stack(stack);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    }
    errno = saved_errno;
}

void jump_if_ready(int sig) {
    signal_handler* const h = signal_handler::s_active_handler;
    if (h && h->jump_ready && pthread_equal(pthread_self(), h->owner)) {
        unit_test::ut_detail::prepare_jump_out_of_body();
        h->jump_ready = 0;
        siglongjmp(h->jump_buffer, sig);
    }
}

// The thread whose guarded calls signals jump into.
bool guarded_thread(pthread_t& thread) {
    if (signal_handler const* const h = signal_handler::s_active_handler)
        thread = h->owner;
    else if (s_scope.active)
        thread = s_scope.owner;
    else
        return false;
    return true;
}

bool exception_active() { return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr; }

// A time-out ends the innermost call when that is safe: while its callable runs and no exception is
// on its way or being handled. Otherwise it comes again shortly, as long as a live call's deadline
// has passed; one that no live call needs any more is dropped.
void handle_alarm() {
    if (!exception_active())
        jump_if_ready(SIGALRM);
    long long const now = monotonic_now();
    for (signal_handler const* h = signal_handler::s_active_handler; h; h = h->previous_handler) {
        if (h->deadline_passed(now)) {
            arm_timer(retry_delay, timeval());
            return;
        }
    }
}

// Nothing but the kernel knows every way a body can change the caught signals' actions and the
// alternate stack that the scope keeps in place (the C library's public and internal entry points,
// a raw system call, another copy of the C library in a plug-in), so after a call they are set,
// not compared: setting an action costs one system call as reading it does, and the same call works
// for an action that was changed.
inline void keep_scope_in_place() {
    static struct sigaction const ours = monitor_action(&handle_signal, SA_ONSTACK);
    for (int sig : caught_signals)
        sigaction(sig, &ours, nullptr);
    if (s_scope.owns_alt_stack)
        put_back_alt_stack(own_alt_stack());
}

// The signals a guarded call unblocks, by whether it catches signals and whether it has a time
// limit; built once.
inline sigset_t const& signals_to_unblock(bool catches_signals, bool sets_timeout) {
    struct signal_sets {
        sigset_t by_kind[2][2];
        signal_sets() {
            for (int catches = 0; catches < 2; ++catches)
                for (int times = 0; times < 2; ++times) {
                    sigset_t& set = by_kind[catches][times];
                    sigemptyset(&set);
                    if (catches)
                        for (int sig : caught_signals)
                            sigaddset(&set, sig);
                    if (times)
                        sigaddset(&set, SIGALRM);
                }
        }
    };
    static signal_sets const sets;
    return sets.by_kind[catches_signals][sets_timeout];
}

unix_signal_exception signal_error(int sig) {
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
std::size_t append(std::size_t length, unit_test::const_string text) {
    for (char const* p = text.begin(); p != text.end() && *p != '\0' && length < sizeof message_buffer - 1;
         ++p)
        message_buffer[length++] = *p;
    return length;
}

void raise_execution_error(execution_error kind, unit_test::const_string first,
                           unit_test::const_string second) {
    std::size_t length = append(0, first);
    length = append(length, second);
    message_buffer[length] = '\0';
    throw execution_exception(kind, unit_test::const_string(message_buffer, length));
}

// A guarded call that begins after the deadline of the call it runs in has passed for good ends
// that call at once, from this safe point, rather than waiting for a time-out signal to find one.
inline void end_expired_enclosing() {
    signal_handler* const h = signal_handler::s_active_handler;
    if (h && h->jump_ready && pthread_equal(pthread_self(), h->owner) &&
        h->deadline_passed_for_good(monotonic_now())) {
        unit_test::ut_detail::prepare_jump_out_of_body();
        h->jump_ready = 0;
        siglongjmp(h->jump_buffer, SIGALRM);
    }
}

} // namespace monitor

// Jumps back into the guarded call, on the thread that runs it only. A fatal signal sent on from
// another thread that cannot jump is not needed: the ending it stands for is already recorded. A signal on
// another thread is sent on to the guarded thread. Any other signal that cannot jump goes to the disposition
// it had before the monitor.
void handle_signal(int sig) {
    using namespace monitor;
    pthread_t guarded;
    bool const known = guarded_thread(guarded);
    if (known && pthread_equal(pthread_self(), guarded)) {
        if (sig == SIGALRM) {
            handle_alarm();
            return;
        }
        jump_if_ready(sig);
        if (s_forwarded.exchange(false))
            return;
    } else if (known && sig == SIGALRM) {
        pthread_kill(guarded, SIGALRM);
        return;
    } else if (known && s_scope.active && s_scope.finishes_on_signal) {
        finish_from_other_thread(sig, guarded);
        return;
    }
    pass_on(sig);
}

signal_handler::signal_handler(bool catch_system_errors, int timeout)
    // The saved actions, the jump buffer, the saved stack and mask are left uninitialised: each is
    // written before it is read (1.5 KiB that a call within a scope mostly never touches).
    : previous_handler(s_active_handler), catches_signals(catch_system_errors), sets_timeout(timeout > 0),
      times_out_at_once(false), owner(pthread_self()),
      installs_actions(catches_signals && !(monitor::s_scope.active && monitor::s_scope.catches_signals &&
                                            pthread_equal(monitor::s_scope.owner, owner))),
      jump_ready(0), owns_alt_stack(false), mask_saved(false), mask_changed(false), jumped_with(0),
      deadline(0), grace_given(false), program_timer(), program_timer_taken(0), alarm_expired(false) {
    using namespace monitor;
    s_active_handler = this;
    if (!catches_signals && !sets_timeout)
        return;
    if (installs_actions || sets_timeout)
        installed_action = monitor_action(&handle_signal, catches_signals ? SA_ONSTACK : 0);
    if (installs_actions) {
        install_alt_stack();
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &installed_action, &saved_actions[i]);
    }
    if (sets_timeout) {
        signal_handler const* const enclosing = enclosing_timer();
        times_out_at_once = enclosing && enclosing->deadline_passed_for_good(monotonic_now());
        if (times_out_at_once) {
            deadline = enclosing->deadline;
        } else {
            sigaction(SIGALRM, &installed_action, &saved_actions[alarm_slot]);
            arm_timer(static_cast<unsigned>(timeout));
        }
    }
    unblock_signals();
}

signal_handler::~signal_handler() {
    using namespace monitor;
    jump_ready = 0;
    bool const armed_timer = sets_timeout && !times_out_at_once;
    if (armed_timer) {
        disarm_timer();
        sigaction(SIGALRM, &saved_actions[alarm_slot], nullptr);
    }
    if (installs_actions) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            put_back_alt_stack(saved_alt_stack);
    } else if (catches_signals) {
        keep_scope_in_place();
    }
    s_active_handler = previous_handler;
    // Only now that the enclosing call is the active one again may its deadline expire.
    if (armed_timer || alarm_expired) {
        if (signal_handler* const enclosing = enclosing_timer())
            enclosing->rearm_after_inner_call();
        else if (armed_timer)
            restore_program_timer();
    }
    watchdog::call_ends(previous_handler ? previous_handler->running_deadline() : 0);
    if (mask_saved && (mask_changed || jumped_with != 0)) {
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    } else if (jumped_with != 0) {
        sigset_t delivered;
        sigemptyset(&delivered);
        sigaddset(&delivered, jumped_with);
        pthread_sigmask(SIG_UNBLOCK, &delivered, nullptr);
    }
}

void signal_handler::put_back_in_child() {
    using namespace monitor;
    jump_ready = 0;
    if (sets_timeout && !times_out_at_once)
        sigaction(SIGALRM, &saved_actions[alarm_slot], nullptr);
    if (installs_actions) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            put_back_alt_stack(saved_alt_stack);
    }
}

void signal_handler::note_signal(int sig) {
    jumped_with = sig;
    alarm_expired = sig == SIGALRM;
}

void signal_handler::install_alt_stack() {
    for (signal_handler const* h = previous_handler; h; h = h->previous_handler)
        if (h->owns_alt_stack)
            return;
    stack_t const own = monitor::own_alt_stack();
    // This fails only when running on an alternate stack already; the handlers then use that one.
    owns_alt_stack = sigaltstack(&own, &saved_alt_stack) == 0;
}

// The code under test may have blocked signals (a thread that waits for signals needs that); the
// monitor's own must still arrive while the callable runs.
void signal_handler::unblock_signals() {
    sigset_t const& needed = monitor::signals_to_unblock(catches_signals, sets_timeout);
    pthread_sigmask(SIG_UNBLOCK, &needed, &saved_mask);
    mask_saved = true;
    if (catches_signals)
        for (int sig : monitor::caught_signals)
            mask_changed = mask_changed || sigismember(&saved_mask, sig) == 1;
    if (sets_timeout)
        mask_changed = mask_changed || sigismember(&saved_mask, SIGALRM) == 1;
}

} // namespace detail

int execution_monitor::execute(unit_test::callback0<int> const& f, bool catch_system_errors, int timeout) {
    using detail::monitor::raise_execution_error;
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
        std::string text;
        if (detail::translate_current_exception(text))
            raise_execution_error(error_cpp_exception, detail::current_exception_type() + ": ", text);
        raise_execution_error(error_cpp_exception, "unknown type", unit_test::const_string());
    }
}

// The frames of f that are active when a signal arrives are abandoned by the jump, unwound by nothing.
int execution_monitor::catch_signals(unit_test::callback0<int> const& f, bool catch_system_errors,
                                     int timeout) {
    using namespace detail::monitor;
    end_expired_enclosing();
    detail::signal_handler local_handler(catch_system_errors, timeout);
    detail::watchdog::call_begins(local_handler.running_deadline());
    end_if_asked();
    if (local_handler.times_out_at_once)
        throw signal_error(SIGALRM);
    // The mask is not saved here: the handler puts it back, and only when it has to.
    int const sig = sigsetjmp(local_handler.jump_buffer, 0);
    if (sig == 0) {
        local_handler.jump_ready = 1;
        int const result = f();
        local_handler.jump_ready = 0;
        end_if_asked();
        return result;
    }
    local_handler.note_signal(sig);
    end_if_asked();
    throw signal_error(sig);
}

void detect_memory_leak(long) {}

} // namespace orvel

#endif
