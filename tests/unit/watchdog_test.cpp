#include <orvel/test/callback.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

std::string run_guarded(int (*body)(), int timeout) {
    orvel::unit_test::callback0<int> const call{body};
    try {
        orvel::execution_monitor().execute(call, true, timeout);
    } catch (orvel::execution_exception const& ex) {
        return std::to_string(int(ex.kind)) + " " + ex.explanation.to_string<std::string>();
    }
    return "no error";
}

// Stands for the framework's finisher: says what it was given and ends the process with 7.
void report_and_end(orvel::execution_exception const& error) {
    std::fprintf(stderr, "taken over: %d %s\n", int(error.kind),
                 error.explanation.to_string<std::string>().c_str());
    std::_Exit(7);
}

void spin_for(double seconds) {
    auto const start = clock_type::now();
    unsigned long volatile spins = 0;
    while (seconds_since(start) < seconds)
        spins = spins + 1;
}

void block_every_signal() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// Gives up after eight seconds, so that a call nothing takes over ends in a failed check, not a hang.
int blocks_and_spins() {
    block_every_signal();
    spin_for(8);
    return 0;
}

int guarded_without_limit() {
    orvel::unit_test::callback0<int> const call{blocks_and_spins};
    return orvel::execution_monitor().execute(call, true, 0);
}

int terminated_while_blocking() {
    block_every_signal();
    kill(getpid(), SIGTERM);
    return blocks_and_spins();
}

struct stuck_body {
    char const* name;
    int (*body)();
    int timeout;
    char const* taken_over_with;
};

// Under a run's signal scope, with a finisher, a call that cannot be interrupted is taken over a
// second after its deadline or after the request to end.
void take_over(stuck_body const& row) {
    orvel::detail::watchdog::set_finisher(&report_and_end);
    orvel::signal_scope const scope(true, true);
    auto const start = clock_type::now();
    std::string const outcome = run_guarded(row.body, row.timeout);
    std::fprintf(stderr, "not taken over after %.1f s: %s\n", seconds_since(start), outcome.c_str());
    std::_Exit(0);
}

TEST(Watchdog, TakesTheRunningCallsPlaceWhenItCannotBeInterrupted) {
    stuck_body const rows[] = {
        {"its own time limit", blocks_and_spins, 1,
         "taken over: 215 timeout while executing function; the case could not be interrupted, and the run "
         "ends here"},
        {"the limit of the call it runs in", guarded_without_limit, 1,
         "taken over: 215 timeout while executing function"},
        {"a termination request", terminated_while_blocking, 0,
         "taken over: 225 signal: SIGTERM \\(termination requested\\)"},
    };
    for (stuck_body const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const start = clock_type::now();
        EXPECT_EXIT(take_over(row), ::testing::ExitedWithCode(7), row.taken_over_with);
        EXPECT_LT(seconds_since(start), 6);
    }
}

// A body still handling an exception when its deadline passes ends with the time-out as soon as the
// handling is over, within the watchdog's margin: the watchdog leaves it alone.
int handles_an_exception_past_its_deadline() {
    try {
        throw 1;
    } catch (int) {
        spin_for(1.4);
    }
    spin_for(8);
    return 0;
}

TEST(Watchdog, LeavesACallThatEndsWithinTheMargin) {
    EXPECT_EXIT(
        take_over({"", handles_an_exception_past_its_deadline, 1, ""}), ::testing::ExitedWithCode(0),
        "not taken over after 1\\.[0-9] s: 215 signal: SIGALRM \\(timeout while executing function\\)");
}

// Without a finisher nothing is taken over: the call ends as it would without the watchdog, here when
// its body returns, a second after the watchdog would have taken over.
int blocks_and_spins_briefly() {
    block_every_signal();
    spin_for(3);
    return 0;
}

void watch_without_finisher() {
    orvel::signal_scope const scope(true, true);
    std::fprintf(stderr, "%s\n", run_guarded(blocks_and_spins_briefly, 1).c_str());
    std::_Exit(0);
}

TEST(Watchdog, WithoutAFinisherTakesNothingOver) {
    EXPECT_EXIT(watch_without_finisher(), ::testing::ExitedWithCode(0), "no error");
}

// A second termination signal ends the process at once, also on a thread other than the run's (the
// watchdog's, while it finishes the documents).
void terminate_twice_from_two_threads() {
    orvel::signal_scope const scope(true, true);
    raise(SIGTERM);
    std::thread([] { raise(SIGTERM); }).join();
    std::fprintf(stderr, "survived the second signal\n");
    std::_Exit(0);
}

TEST(Watchdog, ASecondTerminationSignalOnAnotherThreadEndsTheProcessAtOnce) {
    EXPECT_EXIT(terminate_twice_from_two_threads(), ::testing::KilledBySignal(SIGTERM), "");
}

// A child made by fork inside a run has no watchdog thread: it leaves the run's scope without
// waiting for one, and a scope of its own watches its calls with a thread of its own.
void fork_and_watch_in_the_child() {
    pid_t child = -1;
    {
        orvel::signal_scope const scope(true, true);
        child = fork();
    }
    if (child == 0)
        take_over({"", blocks_and_spins, 1, ""});
    int status = 0;
    waitpid(child, &status, 0);
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
}

TEST(Watchdog, AChildMadeByForkWatchesWithAThreadOfItsOwn) {
    EXPECT_EXIT(fork_and_watch_in_the_child(), ::testing::ExitedWithCode(7), "taken over: 215 timeout");
}

} // namespace
