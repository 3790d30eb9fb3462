#ifndef ORVEL_TEST_DETAIL_DEADLINES_HPP
#define ORVEL_TEST_DETAIL_DEADLINES_HPP

// The clocks and the timer of the execution monitor: the monotonic clock that every deadline of a
// guarded call is read on (absolute, so that inner calls arming and disarming the timer cannot
// push a deadline back), and the real-time timer whose SIGALRM ends a call at its deadline. The
// deadlines of nested guarded calls (the members of signal_handler that arm, re-arm and put back
// the timer) are defined beside them, in impl/deadlines.ipp.

#include <sys/time.h>

namespace orvel {
namespace detail {
namespace monitor {

long long const ns_per_second = 1000000000LL;

// How soon an expired deadline comes again when it could not end a call at once.
long long const retry_delay = 10000000LL;

// Nanoseconds on the monotonic clock.
long long monotonic_now();

long long nanoseconds(timeval t);

// Arms the real-time timer to expire in `left` nanoseconds, at the earliest in a microsecond: a time
// already up expires at once. The timer's previous setting goes to `previous` when one is given.
void arm_timer(long long left, timeval interval, itimerval* previous = nullptr);

void disarm_timer();

} // namespace monitor
} // namespace detail
} // namespace orvel

#endif
