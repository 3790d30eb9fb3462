#ifndef ORVEL_TEST_DETAIL_WATCHDOG_HPP
#define ORVEL_TEST_DETAIL_WATCHDOG_HPP

// A thread of the run that ends it when the thread of the guarded calls cannot: a body that blocks
// or ignores the signals a time limit and a termination request rely on (or holds its own handler
// for them) would otherwise keep the process running without an end and without a report. It
// watches the running guarded call's deadline and the requests to end; when the call has not
// ended a second after either, it takes the call's place: the run's documents are finished
// from this thread and the process ends as the run would have. It keeps SIGTERM, SIGINT and SIGHUP
// unblocked, so that a request sent to the process reaches it even when the guarded thread blocks
// it, and blocks every other signal.
//
// The guarded thread tells it of every call's beginning and end with one atomic operation each,
// and wakes it (one system call) only when a call's deadline is earlier than the watchdog would
// otherwise look again.

#include <orvel/test/basic_cstring.hpp>

namespace orvel {

class execution_exception;

namespace detail {
namespace watchdog {

// Finishes the run's documents with `error` as the running case's error and ends the process;
// called on a thread the watchdog makes for it once the guarded thread is stuck in a call a second
// past its deadline or a request to end. The guarded thread stops for good at its next guarded
// call's beginning or end.
using finisher = void (*)(execution_exception const& error);

// Which finisher takes over; without one the watchdog watches but never takes a call's place.
void set_finisher(finisher finish);

// Called by the finisher first: the name of the stuck case, for the message that the process ends
// with when the documents cannot be finished within ten seconds (the stuck body holds a lock of the
// library, say).
void name_stuck_case(unit_test::const_string name);

// Starts the watchdog thread, unless it runs; the signal scope of a run does it, and stops it.
void start();
void stop();

// Hooks of the guarded calls, on the guarded thread. `deadline` is the call's deadline on the
// monotonic clock in nanoseconds (its own or that of the call it runs in; 0 for none),
// `enclosing_deadline` that of the call that is the running one again afterwards.
void call_begins(long long deadline);
void call_ends(long long enclosing_deadline);

// A signal has asked the process to end; async-signal-safe.
void ending_requested();

// Defined by the execution monitor: takes the signal that asked the process to end over from the
// guarded thread and throws the fatal error that stands for it.
[[noreturn]] void raise_ending_error();

} // namespace watchdog
} // namespace detail
} // namespace orvel

#endif
