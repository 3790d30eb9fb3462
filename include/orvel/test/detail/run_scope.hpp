#ifndef ORVEL_TEST_DETAIL_RUN_SCOPE_HPP
#define ORVEL_TEST_DETAIL_RUN_SCOPE_HPP

// The run's signal scope as the guarded calls see it: the handling it keeps in place on its
// thread, and the endings that signals on other threads request while it lives. Defined in
// impl/signal_scope.ipp.

#include <orvel/test/detail/guarded_call.hpp>
#include <orvel/test/detail/watchdog.hpp>

#include <atomic>
#include <cstddef>

#include <pthread.h>
#include <signal.h>

namespace orvel {
namespace detail {
namespace monitor {

std::size_t const termination_signal_count = 3;

// What a signal_scope keeps in place on its thread, and what it found there before.
struct scope_state {
    bool active;
    pthread_t owner;
    bool catches_signals;
    bool finishes_on_signal;
    struct sigaction saved_actions[caught_signal_count];
    stack_t saved_alt_stack;
    bool owns_alt_stack;
    bool took_termination[termination_signal_count];
    struct sigaction saved_termination[termination_signal_count];
};
extern scope_state s_scope;

// The signal that asked the process to end during a scope, plus other_thread when it was a fatal
// signal on a thread other than the guarded one; 0 while none did. The first one counts.
extern std::atomic<int> s_ending_signal;
int const other_thread = 1 << 10;

// Set while a fatal signal sent on from another thread is on its way to the guarded thread.
extern std::atomic<bool> s_forwarded;

// Ends the running guarded call with a fatal error once a signal has asked the process to end;
// inline, since every guarded call asks twice.
inline void end_if_asked() {
    if (s_ending_signal.load() != 0)
        watchdog::raise_ending_error();
}

// A fatal signal on another thread during a scope that finishes the run; does not return while the
// guarded thread takes the ending over.
void finish_from_other_thread(int sig, pthread_t guarded);

// Hands sig to the disposition it had before the monitor, as if it had never been caught.
void pass_on(int sig);

} // namespace monitor
} // namespace detail
} // namespace orvel

#endif
