#ifndef ORVEL_TEST_IMPL_DEADLINES_IPP
#define ORVEL_TEST_IMPL_DEADLINES_IPP

#include <orvel/test/detail/deadlines.hpp>
#include <orvel/test/detail/guarded_call.hpp>

#include <time.h>

namespace orvel {
namespace detail {
namespace monitor {

long long monotonic_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * ns_per_second + now.tv_nsec;
}

long long nanoseconds(timeval t) { return t.tv_sec * ns_per_second + t.tv_usec * 1000LL; }

void arm_timer(long long left, timeval interval, itimerval* previous) {
    if (left < 1000)
        left = 1000;
    itimerval value = {};
    value.it_interval = interval;
    value.it_value.tv_sec = static_cast<time_t>(left / ns_per_second);
    value.it_value.tv_usec = static_cast<suseconds_t>(left % ns_per_second / 1000);
    setitimer(ITIMER_REAL, &value, previous);
}

void disarm_timer() {
    itimerval const off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
}

} // namespace monitor

// The deadline is absolute, so inner calls that arm and disarm the timer cannot push it back. Only an
// enclosing guarded call's deadline limits this one: a pending timer of the program's own is put
// aside while the call runs.
void signal_handler::arm_timer(unsigned timeout) {
    long long const now = monitor::monotonic_now();
    deadline = now + static_cast<long long>(timeout) * monitor::ns_per_second;
    signal_handler const* const enclosing = enclosing_timer();
    if (enclosing && enclosing->deadline < deadline)
        deadline = enclosing->deadline;
    monitor::arm_timer(deadline - now, timeval(), enclosing ? nullptr : &program_timer);
    program_timer_taken = now;
}

// An inner call has ended and taken its timer with it. A deadline that passed meanwhile ended the
// inner call; the enclosing body gets one more second, once, to learn of that before its own ends.
void signal_handler::rearm_after_inner_call() {
    long long const now = monitor::monotonic_now();
    if (deadline <= now && !grace_given) {
        grace_given = true;
        deadline = now + monitor::ns_per_second;
    }
    monitor::arm_timer(deadline - now, timeval());
}

// The program's timer runs on as if the call had not put it aside; one that came due meanwhile
// expires at once, with the program's own SIGALRM action, which is back in place by now.
void signal_handler::restore_program_timer() const {
    if (program_timer.it_value.tv_sec == 0 && program_timer.it_value.tv_usec == 0)
        return;
    long long const elapsed = monitor::monotonic_now() - program_timer_taken;
    monitor::arm_timer(monitor::nanoseconds(program_timer.it_value) - elapsed, program_timer.it_interval);
}

} // namespace detail
} // namespace orvel

#endif
