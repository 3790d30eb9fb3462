#ifndef ORVEL_TEST_DETAIL_SIGNAL_WATCH_HPP
#define ORVEL_TEST_DETAIL_SIGNAL_WATCH_HPP

// Notices when the program changes what the execution monitor keeps in place between guarded
// calls: the actions of the signals it catches and the alternate signal stack. The library puts a
// wrapper in front of each C library function that sets them, which counts the change and hands
// the call on; a guarded call that finds the count unchanged knows without asking the kernel that
// its callable left the monitor's handling alone.

#include <cstddef>

#include <signal.h>

namespace orvel {
namespace detail {

// The signals caught as system errors, in the order their actions are set and saved.
std::size_t const caught_signal_count = 5;
int const caught_signals[caught_signal_count] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT};

// How many times an action of a caught signal or the alternate stack was set, on any thread.
unsigned long signal_changes();

// Whether every call of those functions, from the program and from the libraries it loads, reaches
// the wrappers, so that an unchanged count can be trusted. It cannot be in a statically linked
// program, nor where another definition takes the wrappers' place.
bool signal_changes_all_seen();

#if defined(__GLIBC__)
namespace signal_watch_detail {

// What the wrapped functions do, done with the C library's own entry points, for a program in which
// the wrappers find no next definition to hand a call on to: signal() (also bsd_signal() and
// ssignal()), sigset(), sigignore() and sigaltstack().
__sighandler_t restarting_handler(int sig, __sighandler_t handler);
__sighandler_t hold_or_set(int sig, __sighandler_t disposition);
int ignore(int sig);
int set_alt_stack(stack_t const* ss, stack_t* old);

} // namespace signal_watch_detail
#endif

} // namespace detail
} // namespace orvel

#endif
