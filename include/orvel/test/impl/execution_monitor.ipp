#ifndef ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP
#define ORVEL_TEST_IMPL_EXECUTION_MONITOR_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/detail/ended_context.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/exception_translator.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>

namespace orvel {
namespace detail {

// The signals caught as system errors, in the order their actions are set and saved.
std::size_t const caught_signal_count = 5;
int const caught_signals[caught_signal_count] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT};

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
    // In a child made by fork: puts back what this call took, as its end would, re-arming nothing.
    void put_back_in_child();
    // Whether this call has a deadline and it has passed at `now` (monotonic nanoseconds); for good
    // when its one extra second has been given too.
    bool deadline_passed(long long now) const { return sets_timeout && deadline <= now; }
    bool deadline_passed_for_good(long long now) const { return grace_given && deadline_passed(now); }
    // The deadline this call runs under, its own or the enclosing call's; 0 for none.
    long long running_deadline() const;

    struct sigaction installed_action;
    struct sigaction saved_actions[6];
    sigjmp_buf jump_buffer;
    signal_handler* previous_handler;
    bool catches_signals;
    bool sets_timeout;
    // Set when the enclosing deadline had passed for good before this call began: the call then ends
    // with a time-out at once, leaving the timer to the enclosing call.
    bool times_out_at_once;

    // The thread that runs the guarded call, the only one a signal may jump on.
    pthread_t owner;
    // Whether this call sets the caught signals' actions itself, rather than finding them kept in
    // place by a signal_scope of its thread.
    bool installs_actions;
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
    bool mask_saved;
    bool mask_changed;
    int jumped_with;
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

// SIGALRM's saved action follows those of the caught signals.
std::size_t const exm_alarm_slot = caught_signal_count;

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

// How soon an expired deadline comes again when it could not end a call at once.
long long const exm_retry_delay = 10000000LL;

void exm_disarm_timer() {
    itimerval const off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
}

// What a signal_scope keeps in place on its thread, and what it found there before.
struct scope_state {
    bool active;
    pthread_t owner;
    bool catches_signals;
    bool finishes_on_signal;
    struct sigaction saved_actions[caught_signal_count];
    stack_t saved_alt_stack;
    bool owns_alt_stack;
    bool took_termination[3];
    struct sigaction saved_termination[3];
};
scope_state s_scope;

// The signals that ask the process to end, taken over by a scope only where they have their default action.
int const exm_termination_signals[3] = {SIGTERM, SIGINT, SIGHUP};

// The signal that asked the process to end during a scope, plus exm_other_thread when it was a fatal
// signal on a thread other than the guarded one; 0 while none did. The first one counts.
std::atomic<int> s_ending_signal(0);
int const exm_other_thread = 1 << 10;
// Set once the guarded thread has turned the ending signal into the running call's error.
std::atomic<bool> s_ending_taken(false);
// Set while a fatal signal sent on from another thread is on its way to the guarded thread.
std::atomic<bool> s_forwarded(false);

bool exm_record_ending(int recorded) {
    int none = 0;
    return s_ending_signal.compare_exchange_strong(none, recorded);
}

struct sigaction exm_monitor_action(void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    return action;
}

stack_t exm_own_alt_stack() {
    stack_t own = {};
    own.ss_sp = exm_alt_stack;
    own.ss_size = exm_alt_stack_size;
    return own;
}

#if defined(__x86_64__) && defined(__linux__)
// Sets the alternate stack with the stack pointer at 0 for the one system call, which touches no
// stack: outside any alternate stack, whatever its bounds.
void exm_set_alt_stack_off_stack(stack_t const& stack) {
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

// Puts an alternate stack back in place. The kernel refuses to change it while the thread's stack
// pointer lies within the current one, and after sigstack() (which names only the top of an area,
// and so leaves its end open) the whole stack may; the call is then made from outside it, with every
// signal blocked meanwhile, since none could be delivered there.
void exm_put_back_alt_stack(stack_t const& stack) {
    int const saved_errno = errno;
    if (sigaltstack(&stack, nullptr) != 0 && errno == EPERM) {
#if defined(__x86_64__) && defined(__linux__)
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        exm_set_alt_stack_off_stack(stack);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
    }
    errno = saved_errno;
}

// The action that sig had before the monitor caught it: before the scope, or before the outermost
// live guarded call that set it.
struct sigaction exm_action_before_monitor(int sig) {
    struct sigaction before = exm_monitor_action(SIG_DFL, 0);
    for (std::size_t i = 0; i < caught_signal_count; ++i) {
        if (caught_signals[i] != sig)
            continue;
        for (signal_handler const* h = signal_handler::s_active_handler; h; h = h->previous_handler)
            if (h->installs_actions)
                before = h->saved_actions[i];
        if (s_scope.active && s_scope.catches_signals)
            before = s_scope.saved_actions[i];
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

// Jumps back into the running guarded call when there is one on this thread.
void exm_jump_if_ready(int sig) {
    signal_handler* const h = signal_handler::s_active_handler;
    if (h && h->jump_ready && pthread_equal(pthread_self(), h->owner)) {
        unit_test::ut_detail::prepare_jump_out_of_body();
        h->jump_ready = 0;
        siglongjmp(h->jump_buffer, sig);
    }
}

// The thread whose guarded calls signals jump into.
bool exm_guarded_thread(pthread_t& thread) {
    if (signal_handler const* const h = signal_handler::s_active_handler)
        thread = h->owner;
    else if (s_scope.active)
        thread = s_scope.owner;
    else
        return false;
    return true;
}

// A fatal signal on another thread during a scope that finishes the run: the guarded thread is told
// to end its call with a fatal error, which finishes the run, and ends the process by this signal.
// This thread waits meanwhile (its fault cannot be retried); when the guarded thread does not take the
// signal over within five seconds, the signal gets the disposition it had before the monitor.
void exm_finish_from_other_thread(int sig, pthread_t guarded) {
    if (exm_record_ending(sig | exm_other_thread)) {
        watchdog::ending_requested();
        s_forwarded = true;
        pthread_kill(guarded, sig);
    }
    timespec const pause = {0, 10000000};
    for (int i = 0; i < 500 && !s_ending_taken; ++i)
        nanosleep(&pause, nullptr);
    if (s_ending_taken) {
        sigset_t all;
        sigfillset(&all);
        for (;;)
            sigsuspend(&all);
    }
    exm_pass_on(sig);
}

// Whether jumping now would abandon an exception on its way out of a call or being handled.
bool exm_exception_active() { return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr; }

// A time-out ends the innermost call when that is safe: while its callable runs and no exception is
// on its way or being handled. Otherwise it comes again shortly, as long as a live call's deadline
// has passed; one that no live call needs any more is dropped.
void exm_handle_alarm() {
    if (!exm_exception_active())
        exm_jump_if_ready(SIGALRM);
    long long const now = exm_monotonic_now();
    for (signal_handler const* h = signal_handler::s_active_handler; h; h = h->previous_handler) {
        if (h->deadline_passed(now)) {
            exm_arm_timer(exm_retry_delay, timeval());
            return;
        }
    }
}

// Jumps back into the guarded call, on the thread that runs it only. A fatal signal sent on from
// another thread that cannot jump is not needed: the ending it stands for is already recorded. A signal on
// another thread is sent on to the guarded thread. Any other signal that cannot jump goes to the disposition
// it had before the monitor.
void handle_signal(int sig) {
    pthread_t guarded;
    bool const known = exm_guarded_thread(guarded);
    if (known && pthread_equal(pthread_self(), guarded)) {
        if (sig == SIGALRM) {
            exm_handle_alarm();
            return;
        }
        exm_jump_if_ready(sig);
        if (sig == SIGALRM || s_forwarded.exchange(false))
            return;
    } else if (known && sig == SIGALRM) {
        pthread_kill(guarded, SIGALRM);
        return;
    } else if (known && s_scope.active && s_scope.finishes_on_signal) {
        exm_finish_from_other_thread(sig, guarded);
        return;
    }
    exm_pass_on(sig);
}

// Set while a termination signal sent on from another thread is on its way to the guarded thread.
std::atomic<bool> s_termination_forwarded(false);

// SIGTERM, SIGINT or SIGHUP during a scope that finishes the run: recorded, then the running guarded
// call ends with a fatal error; between calls the next one does. A second one ends the process at
// once, wherever it lands, for a program that hangs where no call begins.
void handle_termination(int sig) {
    bool const first = exm_record_ending(sig);
    // The scope's thread runs the guarded calls. It stays the same while the scope lives, so that a
    // handler on another thread (the watchdog's) reads nothing the guarded thread changes meanwhile.
    bool const known = s_scope.active;
    pthread_t const guarded = s_scope.owner;
    bool const on_guarded = known && pthread_equal(pthread_self(), guarded);
    bool const sent_on = on_guarded && s_termination_forwarded.exchange(false);
    if (!first && !sent_on) {
        struct sigaction const default_action = exm_monitor_action(SIG_DFL, 0);
        sigaction(sig, &default_action, nullptr);
        raise(sig);
        return;
    }
    if (first)
        watchdog::ending_requested();
    if (known && !on_guarded) {
        s_termination_forwarded = true;
        pthread_kill(guarded, sig);
        return;
    }
    // An exception on its way out of a call is not abandoned: the next call ends instead.
    if (on_guarded && !exm_exception_active())
        exm_jump_if_ready(sig);
}

// Puts the handling that the scope keeps in place back after a body, whatever the body did to it:
// the caught signals' actions and the alternate stack. Nothing but the kernel knows every way a body
// can change them (the C library's public and internal entry points, a raw system call, another
// copy of the C library in a plug-in), so they are set, not compared: setting an action costs one
// system call as reading it does, and the same call works for an action that was changed.
void exm_keep_scope_in_place() {
    static struct sigaction const ours = exm_monitor_action(&handle_signal, SA_ONSTACK);
    for (int sig : caught_signals)
        sigaction(sig, &ours, nullptr);
    if (s_scope.owns_alt_stack)
        exm_put_back_alt_stack(exm_own_alt_stack());
}

// The signals a guarded call unblocks, by whether it catches signals and whether it has a time
// limit; built once.
sigset_t const& exm_signals_to_unblock(bool catches_signals, bool sets_timeout) {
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

} // namespace

signal_handler::signal_handler(bool catch_system_errors, int timeout)
    // The saved actions, the jump buffer, the saved stack and mask are left uninitialised: each is
    // written before it is read (1.5 KiB that a call within a scope mostly never touches).
    : previous_handler(s_active_handler), catches_signals(catch_system_errors), sets_timeout(timeout > 0),
      times_out_at_once(false), owner(pthread_self()),
      installs_actions(catches_signals &&
                       !(s_scope.active && s_scope.catches_signals && pthread_equal(s_scope.owner, owner))),
      jump_ready(0), owns_alt_stack(false), mask_saved(false), mask_changed(false), jumped_with(0),
      deadline(0), grace_given(false), program_timer(), program_timer_taken(0), alarm_expired(false) {
    s_active_handler = this;
    if (!catches_signals && !sets_timeout)
        return;
    if (installs_actions || sets_timeout)
        installed_action = exm_monitor_action(&handle_signal, catches_signals ? SA_ONSTACK : 0);
    if (installs_actions) {
        install_alt_stack();
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &installed_action, &saved_actions[i]);
    }
    if (sets_timeout) {
        signal_handler const* const enclosing = enclosing_timer();
        times_out_at_once = enclosing && enclosing->deadline_passed_for_good(exm_monotonic_now());
        if (times_out_at_once) {
            deadline = enclosing->deadline;
        } else {
            sigaction(SIGALRM, &installed_action, &saved_actions[exm_alarm_slot]);
            arm_timer(static_cast<unsigned>(timeout));
        }
    }
    unblock_signals();
}

signal_handler::~signal_handler() {
    jump_ready = 0;
    bool const armed_timer = sets_timeout && !times_out_at_once;
    if (armed_timer) {
        exm_disarm_timer();
        sigaction(SIGALRM, &saved_actions[exm_alarm_slot], nullptr);
    }
    if (installs_actions) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            exm_put_back_alt_stack(saved_alt_stack);
    } else if (catches_signals) {
        exm_keep_scope_in_place();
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
    jump_ready = 0;
    if (sets_timeout && !times_out_at_once)
        sigaction(SIGALRM, &saved_actions[exm_alarm_slot], nullptr);
    if (installs_actions) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &saved_actions[i], nullptr);
        if (owns_alt_stack)
            exm_put_back_alt_stack(saved_alt_stack);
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
    stack_t const own = exm_own_alt_stack();
    // This fails only when running on an alternate stack already; the handlers then use that one.
    owns_alt_stack = sigaltstack(&own, &saved_alt_stack) == 0;
}

// The code under test may have blocked signals (a thread that waits for signals needs that); the
// monitor's own must still arrive while the callable runs.
void signal_handler::unblock_signals() {
    sigset_t const& needed = exm_signals_to_unblock(catches_signals, sets_timeout);
    pthread_sigmask(SIG_UNBLOCK, &needed, &saved_mask);
    mask_saved = true;
    if (catches_signals)
        for (int sig : caught_signals)
            mask_changed = mask_changed || sigismember(&saved_mask, sig) == 1;
    if (sets_timeout)
        mask_changed = mask_changed || sigismember(&saved_mask, SIGALRM) == 1;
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

long long signal_handler::running_deadline() const {
    signal_handler const* const timer = sets_timeout ? this : enclosing_timer();
    return timer ? timer->deadline : 0;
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

// Ends the running guarded call with a fatal error once a signal has asked the process to end.
void exm_end_if_asked() {
    if (s_ending_signal.load() != 0)
        watchdog::raise_ending_error();
}

} // namespace

void watchdog::raise_ending_error() {
    int const recorded = s_ending_signal.load();
    s_ending_taken = true;
    int const sig = recorded & ~exm_other_thread;
    if (recorded & exm_other_thread)
        raise_execution_error(error_system_fatal, exm_signal_error(sig).explanation, " on another thread");
    switch (sig) {
    case SIGTERM:
        raise_execution_error(error_system_fatal, "signal: SIGTERM (termination requested)", "");
    case SIGINT:
        raise_execution_error(error_system_fatal, "signal: SIGINT (interrupted)", "");
    default:
        raise_execution_error(error_system_fatal, "signal: SIGHUP (hangup)", "");
    }
}

namespace {

// A guarded call that begins after the deadline of the call it runs in has passed for good ends
// that call at once, from this safe point, rather than waiting for a time-out signal to find one.
void exm_end_expired_enclosing() {
    signal_handler* const h = signal_handler::s_active_handler;
    if (h && h->jump_ready && pthread_equal(pthread_self(), h->owner) &&
        h->deadline_passed_for_good(exm_monotonic_now())) {
        unit_test::ut_detail::prepare_jump_out_of_body();
        h->jump_ready = 0;
        siglongjmp(h->jump_buffer, SIGALRM);
    }
}

} // namespace
} // namespace detail

signal_scope::signal_scope(bool catch_system_errors, bool finish_on_signal) : active_(false) {
    detail::scope_state& scope = detail::s_scope;
    if (scope.active || detail::signal_handler::s_active_handler)
        return;
    active_ = true;
    scope.active = true;
    scope.owner = pthread_self();
    scope.catches_signals = catch_system_errors;
    scope.finishes_on_signal = finish_on_signal;
    if (catch_system_errors) {
        stack_t const own = detail::exm_own_alt_stack();
        scope.owns_alt_stack = sigaltstack(&own, &scope.saved_alt_stack) == 0;
        struct sigaction const action = detail::exm_monitor_action(&detail::handle_signal, SA_ONSTACK);
        for (std::size_t i = 0; i < detail::caught_signal_count; ++i)
            sigaction(detail::caught_signals[i], &action, &scope.saved_actions[i]);
    }
    if (!finish_on_signal)
        return;
    struct sigaction const action =
        detail::exm_monitor_action(&detail::handle_termination, SA_RESTART | SA_ONSTACK);
    for (std::size_t i = 0; i < 3; ++i) {
        int const sig = detail::exm_termination_signals[i];
        sigaction(sig, nullptr, &scope.saved_termination[i]);
        // A signal the program ignores (as under nohup) or handles itself stays the program's.
        scope.took_termination[i] = scope.saved_termination[i].sa_handler == SIG_DFL &&
                                    (scope.saved_termination[i].sa_flags & SA_SIGINFO) == 0;
        if (scope.took_termination[i])
            sigaction(sig, &action, nullptr);
    }
    detail::watchdog::start();
}

namespace detail {
namespace {

// Puts back what the scope took and forgets it.
void exm_end_scope() {
    scope_state& scope = s_scope;
    for (std::size_t i = 0; i < 3; ++i)
        if (scope.finishes_on_signal && scope.took_termination[i])
            sigaction(exm_termination_signals[i], &scope.saved_termination[i], nullptr);
    if (scope.catches_signals) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &scope.saved_actions[i], nullptr);
        if (scope.owns_alt_stack)
            exm_put_back_alt_stack(scope.saved_alt_stack);
    }
    scope = scope_state();
}

} // namespace
} // namespace detail

signal_scope::~signal_scope() {
    if (!active_)
        return;
    if (detail::s_scope.finishes_on_signal)
        detail::watchdog::stop();
    detail::exm_end_scope();
}

// Innermost call first, the scope last: each puts back what it found, so the state before the
// monitor is what remains.
void leave_monitor_in_child() {
    using detail::signal_handler;
    for (signal_handler* h = signal_handler::s_active_handler; h; h = h->previous_handler)
        h->put_back_in_child();
    signal_handler::s_active_handler = nullptr;
    if (detail::s_scope.active)
        detail::exm_end_scope();
    detail::s_ending_signal = 0;
    detail::s_ending_taken = false;
    detail::s_forwarded = false;
    detail::s_termination_forwarded = false;
}

int ending_signal() {
    int const recorded = detail::s_ending_signal.load();
    if (recorded != 0)
        detail::s_ending_taken = true;
    return recorded & ~detail::exm_other_thread;
}

void end_by_signal(int sig) {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    struct sigaction const default_action = detail::exm_monitor_action(SIG_DFL, 0);
    sigaction(sig, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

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
        std::string text;
        if (detail::translate_current_exception(text))
            raise_execution_error(error_cpp_exception, detail::current_exception_type() + ": ", text);
        raise_execution_error(error_cpp_exception, "unknown type", unit_test::const_string());
    }
}

// The frames of f that are active when a signal arrives are abandoned by the jump, unwound by nothing.
int execution_monitor::catch_signals(unit_test::callback0<int> const& f, bool catch_system_errors,
                                     int timeout) {
    detail::exm_end_expired_enclosing();
    detail::signal_handler local_handler(catch_system_errors, timeout);
    detail::watchdog::call_begins(local_handler.running_deadline());
    detail::exm_end_if_asked();
    if (local_handler.times_out_at_once)
        throw detail::exm_signal_error(SIGALRM);
    // The mask is not saved here: the handler puts it back, and only when it has to.
    int const sig = sigsetjmp(local_handler.jump_buffer, 0);
    if (sig == 0) {
        local_handler.jump_ready = 1;
        int const result = f();
        local_handler.jump_ready = 0;
        detail::exm_end_if_asked();
        return result;
    }
    local_handler.note_signal(sig);
    detail::exm_end_if_asked();
    throw detail::exm_signal_error(sig);
}

void detect_memory_leak(long) {}

} // namespace orvel

#endif
