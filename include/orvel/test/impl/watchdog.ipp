#ifndef ORVEL_TEST_IMPL_WATCHDOG_IPP
#define ORVEL_TEST_IMPL_WATCHDOG_IPP

#include <orvel/test/detail/deadlines.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace orvel {
namespace detail {
namespace watchdog {

// How long a call may still take to end by itself once its deadline has passed or a signal has
// asked the process to end.
long long const margin = 1000000000LL;
long long const never = LLONG_MAX;

// The guarded calls: how deep they are nested in the low bits, how often one began or ended above
// them, and the top bit once the watchdog has taken the running call's place.
std::atomic<unsigned long long> s_calls(0);
unsigned long long const depth_mask = 0xFFFF;
unsigned long long const change = 1ULL << 16;
unsigned long long const taken_over = 1ULL << 63;

// The running call's deadline, 0 for none; written before the change of s_calls that publishes it.
std::atomic<long long> s_deadline(0);
// When the watchdog looks next; 0 while it does not run or has not yet looked, when a call need
// not wake it.
std::atomic<long long> s_next_look(0);
std::atomic<bool> s_ending(false);
std::atomic<bool> s_stopping(false);
std::atomic<bool> s_running(false);
std::atomic<finisher> s_finisher(nullptr);

sem_t s_wake;
// Posted once by a new thread as it begins to watch: until then the thread is being set up (under a
// sanitizer, inside its allocator), and a process that forked then would give the child an
// allocator locked for ever.
sem_t s_settled;
pthread_t s_thread;

// How long the documents may take to be finished in a stuck call's place before the process ends
// without them.
int const finishing_bound_seconds = 10;

char const timeout_explanation[] =
    "timeout while executing function; the case could not be interrupted, and the run ends here";

void wake() {
    if (s_running.load())
        sem_post(&s_wake);
}

// The guarded thread once the watchdog finishes the run in its place: it stays here, touching
// nothing, until the process ends.
[[noreturn]] void stay_stopped() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;)
        sigsuspend(&all);
}

void note_change(unsigned long long step) {
    if (s_calls.fetch_add(step) & taken_over)
        stay_stopped();
}

// What the last resort says, composed before it may be needed.
char s_give_up_text[512];
std::atomic<std::size_t> s_give_up_length(0);

// Appends as much of text as fits before `limit`.
void append(std::size_t& length, unit_test::const_string text, std::size_t limit = sizeof s_give_up_text) {
    for (char const c : text)
        if (length < limit)
            s_give_up_text[length++] = c;
}

// The last resort when the documents are not finished in time, most likely because the stuck body
// holds one of the library's locks: says so and ends the process as the finisher would have. Only
// calls that take no lock, since the finishing thread may hold any.
[[noreturn]] void give_up(int ends_by) {
    ssize_t const written = write(2, s_give_up_text, s_give_up_length.load());
    static_cast<void>(written);
    if (ends_by != 0) {
        struct sigaction default_action = {};
        sigemptyset(&default_action.sa_mask);
        default_action.sa_handler = SIG_DFL;
        sigaction(ends_by, &default_action, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, ends_by);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(ends_by);
    }
    _exit(200);
}

// The error the finishing thread finishes the run with.
execution_exception s_taken_over_error(error_none, unit_test::const_string());

void* finish_taken_over(void*) {
    s_finisher.load()(s_taken_over_error);
    std::_Exit(200);
}

// Takes the place of the call that `calls` shows running, unless the guarded thread has begun or
// ended a call since. The finisher runs on a thread of its own, which ends the process when it is
// done; this one gives it a bounded time.
void take_over(unsigned long long calls, bool for_ending) {
    if (!s_calls.compare_exchange_strong(calls, calls | taken_over))
        return;
    std::size_t length = 0;
    append(length, "Orvel.Test error: the documents of the run could not be finished\n");
    s_give_up_length.store(length);
    int ends_by = 0;
    if (for_ending) {
        try {
            raise_ending_error();
        } catch (execution_exception const& error) {
            s_taken_over_error = error;
            ends_by = ending_signal();
        }
    } else {
        s_taken_over_error = execution_exception(error_timeout, unit_test::const_string(timeout_explanation));
    }
    pthread_t finishing;
    if (pthread_create(&finishing, nullptr, &finish_taken_over, nullptr) != 0)
        finish_taken_over(nullptr);
    timespec bound;
    clock_gettime(CLOCK_MONOTONIC, &bound);
    bound.tv_sec += finishing_bound_seconds;
    while (sem_clockwait(&s_wake, CLOCK_MONOTONIC, &bound) == 0 || errno == EINTR) {
    }
    give_up(ends_by);
}

void sleep_until(long long when) {
    if (when == never) {
        sem_wait(&s_wake);
        return;
    }
    timespec const at = {static_cast<time_t>(when / monitor::ns_per_second),
                         static_cast<long>(when % monitor::ns_per_second)};
    sem_clockwait(&s_wake, CLOCK_MONOTONIC, &at);
}

// Looks at the running call whenever a call or a signal wakes it and whenever a deadline or a
// request to end has had its margin. Every look publishes when the next one is due and then checks
// that no call began or ended meanwhile, so that a call with an earlier deadline either is seen
// here or sees that it has to wake the watchdog.
void* watch(void*) {
    sigset_t accepted;
    sigemptyset(&accepted);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&accepted, sig);
    pthread_sigmask(SIG_UNBLOCK, &accepted, nullptr);
    sem_post(&s_settled);
    long long ending_since = 0;
    while (!s_stopping.load()) {
        long long const now = monitor::monotonic_now();
        unsigned long long const calls = s_calls.load();
        long long const deadline = s_deadline.load(std::memory_order_relaxed);
        // Without a finisher there is nothing to take over with.
        bool const in_call = (calls & depth_mask) != 0 && s_finisher.load() != nullptr;
        // A request that comes between calls is the next call's to take, at its start.
        if (ending_since == 0 && in_call && s_ending.load())
            ending_since = now;
        long long next = never;
        if (in_call && ending_since != 0)
            next = ending_since + margin;
        if (in_call && deadline != 0 && deadline + margin < next)
            next = deadline + margin;
        if (next <= now) {
            take_over(calls, in_call && ending_since != 0 && now - ending_since >= margin);
            continue;
        }
        s_next_look.store(next);
        if (s_calls.load() == calls)
            sleep_until(next);
    }
    return nullptr;
}

// A child made by fork has no watchdog thread; it may start one of its own.
void forget_in_child() {
    s_running.store(false);
    s_next_look.store(0);
}

void set_finisher(finisher finish) { s_finisher.store(finish); }

void name_stuck_case(unit_test::const_string name) {
    std::size_t length = 0;
    append(length, "Orvel.Test error: the case \"");
    append(length, name, 300);
    append(length, "\" could not be interrupted, and the documents of the run could not be finished\n");
    s_give_up_length.store(length);
}

void start() {
    if (s_running.load())
        return;
    static bool const fork_noted = pthread_atfork(nullptr, nullptr, &forget_in_child) == 0;
    static_cast<void>(fork_noted);
    sem_init(&s_wake, 0, 0);
    s_stopping.store(false);
    s_ending.store(false);
    s_next_look.store(0);
    // The thread starts with every signal blocked, and unblocks only the ones it takes.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    sem_init(&s_settled, 0, 0);
    s_running.store(pthread_create(&s_thread, nullptr, &watch, nullptr) == 0);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The run goes on (and may fork its workers or a death check's child) once the thread watches.
    if (s_running.load())
        while (sem_wait(&s_settled) != 0 && errno == EINTR) {
        }
    sem_destroy(&s_settled);
    if (!s_running.load())
        sem_destroy(&s_wake);
}

void stop() {
    if (!s_running.load())
        return;
    s_stopping.store(true);
    sem_post(&s_wake);
    pthread_join(s_thread, nullptr);
    s_running.store(false);
    s_next_look.store(0);
    sem_destroy(&s_wake);
}

// A program that calls exit() during a run (a test body may) stops the thread on its way out, as
// the scope would have: the process then ends with no thread of the library's left running.
struct stopped_at_exit {
    ~stopped_at_exit() { stop(); }
} s_stopped_at_exit;

void call_begins(long long deadline) {
    s_deadline.store(deadline, std::memory_order_relaxed);
    note_change(change + 1);
    if (deadline != 0 && deadline + margin < s_next_look.load())
        wake();
}

void call_ends(long long enclosing_deadline) {
    s_deadline.store(enclosing_deadline, std::memory_order_relaxed);
    note_change(change - 1);
}

void ending_requested() {
    s_ending.store(true);
    wake();
}

} // namespace watchdog
} // namespace detail
} // namespace orvel

#endif
