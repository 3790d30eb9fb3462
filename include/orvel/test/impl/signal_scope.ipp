#ifndef ORVEL_TEST_IMPL_SIGNAL_SCOPE_IPP
#define ORVEL_TEST_IMPL_SIGNAL_SCOPE_IPP

#include <orvel/test/detail/guarded_call.hpp>
#include <orvel/test/detail/run_scope.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace orvel {
namespace detail {
namespace monitor {

scope_state s_scope;

} // namespace monitor

// Defined beside the scope's state rather than with the guard, so that a forked child leaving the
// monitor, which writes both, has one page of them copied rather than two.
signal_handler* signal_handler::s_active_handler = nullptr;

namespace monitor {

// The signals that ask the process to end, taken over by a scope only where they have their default action.
int const termination_signals[termination_signal_count] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> s_ending_signal(0);
// Set once the guarded thread has turned the ending signal into the running call's error.
std::atomic<bool> s_ending_taken(false);
std::atomic<bool> s_forwarded(false);
// Set while a termination signal sent on from another thread is on its way to the guarded thread.
std::atomic<bool> s_termination_forwarded(false);

bool record_ending(int recorded) {
    int none = 0;
    return s_ending_signal.compare_exchange_strong(none, recorded);
}

// The action that sig had before the monitor caught it: before the scope, or before the outermost
// live guarded call that set it.
struct sigaction action_before_monitor(int sig) {
    struct sigaction before = monitor_action(SIG_DFL, 0);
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

// The signal raised again is delivered as soon as the handler returns, before a faulting
// instruction is retried.
void pass_on(int sig) {
    struct sigaction const before = action_before_monitor(sig);
    sigaction(sig, &before, nullptr);
    raise(sig);
}

// The guarded thread is told to end its call with a fatal error, which finishes the run, and ends
// the process by this signal. This thread waits meanwhile (its fault cannot be retried); when the
// guarded thread does not take the signal over within five seconds, the signal gets the disposition
// it had before the monitor.
void finish_from_other_thread(int sig, pthread_t guarded) {
    if (record_ending(sig | other_thread)) {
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
    pass_on(sig);
}

// SIGTERM, SIGINT or SIGHUP during a scope that finishes the run: recorded, then the running guarded
// call ends with a fatal error; between calls the next one does. A second one ends the process at
// once, wherever it lands, for a program that hangs where no call begins.
void handle_termination(int sig) {
    bool const first = record_ending(sig);
    // The scope's thread runs the guarded calls. It stays the same while the scope lives, so that a
    // handler on another thread (the watchdog's) reads nothing the guarded thread changes meanwhile.
    bool const known = s_scope.active;
    pthread_t const guarded = s_scope.owner;
    bool const on_guarded = known && pthread_equal(pthread_self(), guarded);
    bool const sent_on = on_guarded && s_termination_forwarded.exchange(false);
    if (!first && !sent_on) {
        struct sigaction const default_action = monitor_action(SIG_DFL, 0);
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
    if (on_guarded && !exception_active())
        jump_if_ready(sig);
}

// Puts back what the scope took and forgets it.
void end_scope() {
    scope_state& scope = s_scope;
    for (std::size_t i = 0; i < termination_signal_count; ++i)
        if (scope.finishes_on_signal && scope.took_termination[i])
            sigaction(termination_signals[i], &scope.saved_termination[i], nullptr);
    if (scope.catches_signals) {
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &scope.saved_actions[i], nullptr);
        if (scope.owns_alt_stack)
            put_back_alt_stack(scope.saved_alt_stack);
    }
    scope = scope_state();
}

} // namespace monitor

void watchdog::raise_ending_error() {
    using namespace monitor;
    int const recorded = s_ending_signal.load();
    s_ending_taken = true;
    int const sig = recorded & ~other_thread;
    if (recorded & other_thread)
        raise_execution_error(error_system_fatal, signal_error(sig).explanation, " on another thread");
    switch (sig) {
    case SIGTERM:
        raise_execution_error(error_system_fatal, "signal: SIGTERM (termination requested)", "");
    case SIGINT:
        raise_execution_error(error_system_fatal, "signal: SIGINT (interrupted)", "");
    default:
        raise_execution_error(error_system_fatal, "signal: SIGHUP (hangup)", "");
    }
}

} // namespace detail

signal_scope::signal_scope(bool catch_system_errors, bool finish_on_signal) : active_(false) {
    using namespace detail::monitor;
    scope_state& scope = s_scope;
    if (scope.active || detail::signal_handler::s_active_handler)
        return;
    active_ = true;
    scope.active = true;
    scope.owner = pthread_self();
    scope.catches_signals = catch_system_errors;
    scope.finishes_on_signal = finish_on_signal;
    if (catch_system_errors) {
        stack_t const own = own_alt_stack();
        scope.owns_alt_stack = sigaltstack(&own, &scope.saved_alt_stack) == 0;
        struct sigaction const action = monitor_action(&detail::handle_signal, SA_ONSTACK);
        for (std::size_t i = 0; i < caught_signal_count; ++i)
            sigaction(caught_signals[i], &action, &scope.saved_actions[i]);
    }
    if (!finish_on_signal)
        return;
    struct sigaction const action = monitor_action(&handle_termination, SA_RESTART | SA_ONSTACK);
    for (std::size_t i = 0; i < termination_signal_count; ++i) {
        int const sig = termination_signals[i];
        sigaction(sig, nullptr, &scope.saved_termination[i]);
        // A signal the program ignores (as under nohup) or handles itself stays the program's.
        scope.took_termination[i] = scope.saved_termination[i].sa_handler == SIG_DFL &&
                                    (scope.saved_termination[i].sa_flags & SA_SIGINFO) == 0;
        if (scope.took_termination[i])
            sigaction(sig, &action, nullptr);
    }
    detail::watchdog::start();
}

signal_scope::~signal_scope() {
    if (!active_)
        return;
    if (detail::monitor::s_scope.finishes_on_signal)
        detail::watchdog::stop();
    detail::monitor::end_scope();
}

// Innermost call first, the scope last: each puts back what it found, so the state before the
// monitor is what remains.
void leave_monitor_in_child() {
    using detail::signal_handler;
    using namespace detail::monitor;
    for (signal_handler* h = signal_handler::s_active_handler; h; h = h->previous_handler)
        h->put_back_in_child();
    signal_handler::s_active_handler = nullptr;
    if (s_scope.active)
        end_scope();
    s_ending_signal = 0;
    s_ending_taken = false;
    s_forwarded = false;
    s_termination_forwarded = false;
}

int ending_signal() {
    using namespace detail::monitor;
    int const recorded = s_ending_signal.load();
    if (recorded != 0)
        s_ending_taken = true;
    return recorded & ~other_thread;
}

void end_by_signal(int sig) {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    struct sigaction const default_action = detail::monitor::monitor_action(SIG_DFL, 0);
    sigaction(sig, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

} // namespace orvel

#endif
