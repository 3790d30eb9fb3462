#ifndef ORVEL_TEST_DETAIL_GUARDED_CALL_HPP
#define ORVEL_TEST_DETAIL_GUARDED_CALL_HPP

// The guard of one call of the execution monitor: the signal handling and time limit it installs
// and puts back, the jump back into it, and the error record a caught signal becomes. The run's
// signal scope (impl/signal_scope.ipp) and the deadlines (impl/deadlines.ipp) work on it.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <cstddef>

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/time.h>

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
    // In a child made by fork: puts back what this call took, as its end would, re-arming nothing.
    void put_back_in_child();
    // Whether this call has a deadline and it has passed at `now` (monotonic nanoseconds); for good
    // when its one extra second has been given too.
    bool deadline_passed(long long now) const { return sets_timeout && deadline <= now; }
    bool deadline_passed_for_good(long long now) const { return grace_given && deadline_passed(now); }
    // The deadline this call runs under, its own or the enclosing call's; 0 for none. Inline, as
    // every guarded call asks at its beginning and end.
    long long running_deadline() const {
        signal_handler const* const timer = sets_timeout ? this : enclosing_timer();
        return timer ? timer->deadline : 0;
    }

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
    signal_handler* enclosing_timer() const {
        for (signal_handler* h = previous_handler; h; h = h->previous_handler)
            if (h->sets_timeout)
                return h;
        return nullptr;
    }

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

// The process-level handler of the caught signals and of SIGALRM.
void handle_signal(int sig);

namespace monitor {

// The signals caught as system errors, in the order their actions are set and saved.
std::size_t const caught_signal_count = 5;
int const caught_signals[caught_signal_count] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT};

// An action of the monitor's: `handler`, `flags`, an empty mask.
struct sigaction monitor_action(void (*handler)(int), int flags);

// Handlers run on this alternate stack while signals are caught, so that a stack overflow can still
// be reported. One static area, reused by every guarded call.
std::size_t const alt_stack_size = 64 * 1024;
extern char alt_stack[alt_stack_size];

inline stack_t own_alt_stack() {
    stack_t own = {};
    own.ss_sp = alt_stack;
    own.ss_size = alt_stack_size;
    return own;
}

// Puts an alternate stack back in place.
void put_back_alt_stack(stack_t const& stack);

// Whether jumping now would abandon an exception on its way out of a call or being handled.
bool exception_active();

// Jumps back into the running guarded call when there is one on this thread.
void jump_if_ready(int sig);

// The error record of a caught signal.
unix_signal_exception signal_error(int sig);

// Throws execution_exception of `kind`, explained by `first` and `second` (each up to its first
// NUL), cut to 511 characters.
[[noreturn]] void raise_execution_error(execution_error kind, unit_test::const_string first,
                                        unit_test::const_string second);

} // namespace monitor
} // namespace detail
} // namespace orvel

#endif
