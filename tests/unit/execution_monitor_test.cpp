/*
 * Runs callables under execution_monitor and checks what comes out: a result, an
 * execution_exception with kind and explanation, or the death of the process. Many tests go
 * through run_guarded, which turns a call into an outcome that can be compared field by field. The
 * fixture takes a snapshot of signal actions, alternate stack, mask and real-time timer before a
 * test and compares it afterwards, so a test that changes them itself must put them back before it
 * ends. Cases meant to kill the process run inside EXPECT_EXIT, in a child process. Timing tests
 * measure elapsed time within bounds wide enough to tell the right deadline from a lost or
 * postponed one.
 */
#include <orvel/test/callback.hpp>
#include <orvel/test/execution_monitor.hpp>

#include "support/allocation_counter.hpp"
#include "support/signal_changes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <functional>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

using orvel::execution_error;
using orvel::execution_exception;
using orvel::execution_monitor;
using orvel::unit_test::callback0;
using orvel::unit_test::const_string;

namespace {

// The explanation is an owned copy, because the one in the exception refers to characters kept
// elsewhere.
struct outcome {
    bool raised = false;
    int result = 0;
    execution_error kind = orvel::error_none;
    std::string explanation;
};

// Only execution_exception is turned into an outcome; another exception type would escape into the
// test. After an error the result stays 0, so a test has to look at raised or kind to tell a
// failure from a callable that returned 0.
outcome run_guarded(callback0<int> const& f, bool catch_system_errors = true, int timeout = 0) {
    outcome o;
    try {
        o.result = execution_monitor().execute(f, catch_system_errors, timeout);
    } catch (execution_exception const& ex) {
        o.raised = true;
        o.kind = ex.kind;
        o.explanation = ex.explanation.to_string<std::string>();
    }
    return o;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The order matters: signal_state::actions uses the same indexes, and InstallsOnlyWhatTheCallNeeds
// takes 0 to 4 for the system errors and 5 for the alarm.
int const s_guarded_signals[6] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT, SIGALRM};

// Compares signal by signal, since sigset_t has no equality operator. Signal numbers start at 1,
// and NSIG lies one past the highest.
bool same_mask(sigset_t const& a, sigset_t const& b) {
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&a, sig) != sigismember(&b, sig))
            return false;
    return true;
}

// The flags a program can ask for; the C library adds one of its own whenever it sets an action.
int const s_action_flags =
    SA_ONSTACK | SA_SIGINFO | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_NOCLDSTOP | SA_NOCLDWAIT;

// On Linux sa_handler and sa_sigaction share storage, so comparing sa_handler also covers handlers
// installed with SA_SIGINFO.
bool same_action(struct sigaction const& a, struct sigaction const& b) {
    return a.sa_handler == b.sa_handler && (a.sa_flags & s_action_flags) == (b.sa_flags & s_action_flags) &&
           same_mask(a.sa_mask, b.sa_mask);
}

struct signal_state {
    struct sigaction actions[6];
    stack_t alt_stack;
    sigset_t mask;
    itimerval alarm;
};

// Changes nothing: with a null pointer for the new value, each of these calls just reports the
// current one.
signal_state current_signal_state() {
    signal_state s;
    for (int i = 0; i < 6; ++i)
        sigaction(s_guarded_signals[i], nullptr, &s.actions[i]);
    sigaltstack(nullptr, &s.alt_stack);
    // With a null set the SIG_BLOCK argument is ignored.
    sigprocmask(SIG_BLOCK, nullptr, &s.mask);
    getitimer(ITIMER_REAL, &s.alarm);
    return s;
}

// Seconds until the real-time timer expires, 0 if it is not armed: 2 s and 500000 us give 2.5.
double alarm_left(signal_state const& s) { return s.alarm.it_value.tv_sec + s.alarm.it_value.tv_usec / 1e6; }

::testing::AssertionResult same_signal_state(signal_state const& before, signal_state const& after) {
    for (int i = 0; i < 6; ++i)
        if (!same_action(before.actions[i], after.actions[i]))
            return ::testing::AssertionFailure()
                   << "the action of " << strsignal(s_guarded_signals[i]) << " changed";
    if (before.alt_stack.ss_sp != after.alt_stack.ss_sp ||
        before.alt_stack.ss_size != after.alt_stack.ss_size ||
        before.alt_stack.ss_flags != after.alt_stack.ss_flags)
        return ::testing::AssertionFailure() << "the alternate signal stack changed";
    if (!same_mask(before.mask, after.mask))
        return ::testing::AssertionFailure() << "the signal mask changed";
    // A running timer counts down between two snapshots, so its value may differ by up to 1.5 s:
    // 100 against 99.8 passes. Being armed is compared separately, because 0.4 against 0 would
    // otherwise pass although the alarm was lost.
    if ((alarm_left(before) == 0) != (alarm_left(after) == 0) ||
        std::fabs(alarm_left(before) - alarm_left(after)) > 1.5)
        return ::testing::AssertionFailure()
               << "the alarm changed from " << alarm_left(before) << " s to " << alarm_left(after) << " s";
    return ::testing::AssertionSuccess();
}

// Every test checks that the guarded calls left the process's signal state as they found it.
class ExecutionMonitor : public ::testing::Test {
protected:
    void SetUp() override { before_ = current_signal_state(); }
    // Runs after the locals of the test body are destroyed, so the end of a signal_scope declared
    // there is checked too.
    void TearDown() override { EXPECT_TRUE(same_signal_state(before_, current_signal_state())); }

    signal_state before_;
};

// Taking the argument by value makes a string literal decay to char const*, so thrower("oops")
// throws a C string and not an array. The exception thrown has exactly the type E, which decides
// how it is described.
template <typename E>
callback0<int> thrower(E e) {
    return [e]() -> int { throw e; };
}

// Checks that a null what() leaves the text after the type name empty instead of being read.
struct null_what : std::exception {
    char const* what() const noexcept override { return nullptr; }
};

// Its own name is not expected in the explanation: the nearest standard base, std::runtime_error,
// is.
struct own_runtime_error : std::runtime_error {
    own_runtime_error() : std::runtime_error("derived") {}
};

// The explanation is a std::string because several rows build the expected text from the library's
// own what(), whose wording differs between implementations.
struct exception_row {
    char const* name;
    callback0<int> body;
    std::string explanation;
};

// Standard classes without a description of their own fall back to their base, as
// bad_array_new_length does to std::bad_alloc. Text ends at the first NUL, so the five characters
// "ab\0cd" give "ab". In the last row the prefix "std::runtime_error: " takes 20 of the 511
// characters, which leaves 491 of the 600.
TEST_F(ExecutionMonitor, EachEscapingExceptionIsDescribedByItsMostSpecificType) {
    // Needs its declared type: a bare nullptr would make thrower throw std::nullptr_t instead of a
    // null C string.
    char const* const null_text = nullptr;
    std::vector<exception_row> const rows = {
        {"C string", thrower("oops"), "C string: oops"},
        {"null C string", thrower(null_text), "C string: "},
        {"std::string", thrower(std::string("text")), "std::string: text"},
        {"std::string with NUL", thrower(std::string("ab\0cd", 5)), "std::string: ab"},
        {"bad_alloc", thrower(std::bad_alloc()), std::string("std::bad_alloc: ") + std::bad_alloc().what()},
        {"bad_array_new_length", thrower(std::bad_array_new_length()),
         std::string("std::bad_alloc: ") + std::bad_array_new_length().what()},
        {"bad_cast", thrower(std::bad_cast()), std::string("std::bad_cast: ") + std::bad_cast().what()},
        {"bad_typeid", thrower(std::bad_typeid()),
         std::string("std::bad_typeid: ") + std::bad_typeid().what()},
        {"bad_exception", thrower(std::bad_exception()),
         std::string("std::bad_exception: ") + std::bad_exception().what()},
        {"domain_error", thrower(std::domain_error("d")), "std::domain_error: d"},
        {"invalid_argument", thrower(std::invalid_argument("i")), "std::invalid_argument: i"},
        {"length_error", thrower(std::length_error("l")), "std::length_error: l"},
        {"out_of_range", thrower(std::out_of_range("o")), "std::out_of_range: o"},
        {"range_error", thrower(std::range_error("r")), "std::range_error: r"},
        {"overflow_error", thrower(std::overflow_error("ov")), "std::overflow_error: ov"},
        {"underflow_error", thrower(std::underflow_error("u")), "std::underflow_error: u"},
        {"logic_error", thrower(std::logic_error("lo")), "std::logic_error: lo"},
        {"runtime_error", thrower(std::runtime_error("boom")), "std::runtime_error: boom"},
        {"class derived from runtime_error", thrower(own_runtime_error()), "std::runtime_error: derived"},
        {"exception", thrower(std::exception()), std::string("std::exception: ") + std::exception().what()},
        {"what() of null", thrower(null_what()), "std::exception: "},
        {"int", thrower(42), "unknown type"},
        {"long what()", thrower(std::runtime_error(std::string(600, 'x'))),
         "std::runtime_error: " + std::string(511 - 20, 'x')},
    };
    for (exception_row const& row : rows) {
        SCOPED_TRACE(row.name);
        outcome const o = run_guarded(row.body);
        EXPECT_TRUE(o.raised);
        EXPECT_EQ(orvel::error_cpp_exception, o.kind);
        EXPECT_EQ(row.explanation, o.explanation);
    }
}

// The limit covers the whole explanation, prefix included: "std::logic_error: " takes 18
// characters, so 493 of the 600 remain.
TEST_F(ExecutionMonitor, ExplanationsAreCutAtFiveHundredElevenCharacters) {
    outcome const o = run_guarded(thrower(std::logic_error(std::string(600, 'y'))));
    EXPECT_EQ(511u, o.explanation.size());
    EXPECT_EQ(0u, o.explanation.find("std::logic_error: yyy"));
}

TEST_F(ExecutionMonitor, AnExecutionExceptionPassesThroughUnchanged) {
    // The check on begin() below compares addresses, not characters, and so proves that the text
    // was handed through without being copied or formatted anew.
    static char const text[] = "already described";
    try {
        execution_monitor().execute(thrower(execution_exception(orvel::error_general, text)), true, 0);
        FAIL() << "nothing was thrown";
    } catch (execution_exception const& ex) {
        EXPECT_EQ(orvel::error_general, ex.kind);
        EXPECT_EQ(text, ex.explanation.begin());
        // The terminating NUL counts in sizeof but not in the size of the string.
        EXPECT_EQ(sizeof text - 1, ex.explanation.size());
    }
}

TEST_F(ExecutionMonitor, ExecutionAbortedEndsTheCallQuietly) {
    outcome const o = run_guarded(thrower(orvel::execution_aborted()));
    EXPECT_FALSE(o.raised);
    EXPECT_EQ(0, o.result);
}

TEST_F(ExecutionMonitor, TheCallablesResultComesBack) {
    struct row {
        bool catch_system_errors;
        int timeout;
    };
    // The limits of 5 s are far beyond what the body needs, and the negative one has to behave
    // like no limit.
    for (row const r : {row{true, 0}, row{false, 0}, row{true, 5}, row{false, 5}, row{true, -1}}) {
        SCOPED_TRACE(testing::Message() << "catch " << r.catch_system_errors << ", timeout " << r.timeout);
        outcome const o = run_guarded([] { return 7; }, r.catch_system_errors, r.timeout);
        EXPECT_FALSE(o.raised);
        EXPECT_EQ(7, o.result);
    }
}

// What a guarded call installs while its callable runs, seen from inside the callable.
TEST_F(ExecutionMonitor, InstallsOnlyWhatTheCallNeeds) {
    struct row {
        bool catch_system_errors;
        int timeout;
        bool signals_handled;
        bool alarm_handled;
    };
    // The two settings are independent: catch_system_errors decides on the first five signals and
    // the alternate stack, a positive timeout on SIGALRM and the timer. Timeouts of 0, -1 and -3
    // install no alarm.
    row const rows[] = {
        {false, 0, false, false}, {false, -3, false, false}, {false, 3, false, true},
        {true, 0, true, false},   {true, -1, true, false},   {true, 2, true, true},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(testing::Message() << "catch " << r.catch_system_errors << ", timeout " << r.timeout);
        signal_state inside;
        run_guarded(
            [&inside] {
                inside = current_signal_state();
                return 0;
            },
            r.catch_system_errors, r.timeout);
        // Stops before index 5, the alarm, which is checked on its own below.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(strsignal(s_guarded_signals[i]));
            EXPECT_EQ(r.signals_handled, !same_action(before_.actions[i], inside.actions[i]));
            if (r.signals_handled) {
                // After a stack overflow the ordinary stack has no room for a handler, so these
                // must run on the alternate one.
                EXPECT_NE(0, inside.actions[i].sa_flags & SA_ONSTACK);
                EXPECT_EQ(SA_ONSTACK, inside.actions[i].sa_flags & s_action_flags);
            }
        }
        EXPECT_EQ(r.signals_handled, inside.alt_stack.ss_sp != before_.alt_stack.ss_sp);
        EXPECT_EQ(r.alarm_handled, !same_action(before_.actions[5], inside.actions[5]));
        EXPECT_EQ(r.alarm_handled, alarm_left(inside) > 0);
        if (r.alarm_handled) {
            EXPECT_NEAR(r.timeout, alarm_left(inside), 1.0);
        }
    }
}

// Volatile, so that the compiler cannot see the divisor is zero and replace or drop the division.
int volatile s_zero = 0;
// The depth starts at 0 and grows, so it does not meet this value. With at least 512 bytes a
// frame, a stack of 8 MiB is used up within 16384 calls, long before the depth could overflow.
int volatile s_never = -1;

// Recurses until the stack is exhausted; the volatile frame and the use of the result after the
// call keep the compiler from turning it into a loop.
[[gnu::noinline]] int recurse_without_end(int depth) {
    char volatile frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    if (depth == s_never)
        return 0;
    return recurse_without_end(depth + 1) + frame[depth % 512];
}

// A page of a file mapped and then cut away, so that touching it raises SIGBUS.
class truncated_mapping {
public:
    // A failed step leaves page_ null, which the user of the class has to check before reading
    // through it.
    truncated_mapping() {
        // A writable array, because mkstemp replaces the X characters in place.
        char name[] = "/tmp/orvel_execution_monitor_XXXXXX";
        fd_ = mkstemp(name);
        // The open descriptor keeps the file alive without its name, so nothing stays behind in
        // /tmp even if a later fault ends the process.
        unlink(name);
        long const page = sysconf(_SC_PAGESIZE);
        size_ = static_cast<std::size_t>(page);
        if (fd_ < 0 || ftruncate(fd_, page) != 0)
            return;
        void* p = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
        // The page is published only after the file is cut to length 0; until then a read would
        // succeed and yield a zero byte instead of SIGBUS.
        if (p != MAP_FAILED && ftruncate(fd_, 0) == 0)
            page_ = static_cast<char const*>(p);
    }
    ~truncated_mapping() {
        if (page_)
            munmap(const_cast<char*>(page_), size_);
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would unmap the same page and close the same descriptor a second time.
    truncated_mapping(truncated_mapping const&) = delete;
    truncated_mapping& operator=(truncated_mapping const&) = delete;

    char const* page() const { return page_; }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    char const* page_ = nullptr;
};

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) int write_through_null() {
    // The pointer is volatile as well as the int it points to: the compiler has to load it and
    // cannot rely on it being null, so a real store is carried out and faults.
    int volatile* volatile p = nullptr;
    *p = 1;
    return 0;
}

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("integer-divide-by-zero"))) int divide_by_zero() {
    int volatile result = 7 / s_zero;
    return result;
}

struct signal_row {
    char const* name;
    callback0<int> body;
    execution_error kind;
    char const* explanation;
};

// Memory faults and stack overflow are reported as error_system_fatal, the other signals here as
// error_system. SIGSEGV and SIGBUS share one explanation.
TEST_F(ExecutionMonitor, EachSignalBecomesAnErrorAndTheProcessGoesOn) {
    truncated_mapping const mapping;
    ASSERT_NE(nullptr, mapping.page());
    // The body captures this plain pointer, since the mapping cannot be copied; the mapping must
    // therefore outlive the calls below.
    char const* const page = mapping.page();
    std::vector<signal_row> const rows = {
        {"null-pointer write", write_through_null, orvel::error_system_fatal,
         "signal: memory access violation"},
        {"read past the end of a truncated file",
         [page] { return int(*static_cast<char const volatile*>(page)); }, orvel::error_system_fatal,
         "signal: memory access violation"},
        {"integer division by zero", divide_by_zero, orvel::error_system,
         "signal: SIGFPE (arithmetic exception)"},
        {"abort()",
         [] {
             // This does not return; the statement after it just gives the lambda the int result
             // that the callback needs.
             std::abort();
             return 0;
         },
         orvel::error_system, "signal: SIGABRT (application abort requested)"},
        {"raise(SIGTRAP)", [] { return raise(SIGTRAP); }, orvel::error_system,
         "signal: SIGTRAP (perhaps integer divide by zero)"},
        {"endless recursion", [] { return recurse_without_end(0); }, orvel::error_system_fatal,
         "signal: memory access violation"},
    };
    for (signal_row const& row : rows) {
        SCOPED_TRACE(row.name);
        outcome const o = run_guarded(row.body);
        EXPECT_TRUE(o.raised);
        EXPECT_EQ(row.kind, o.kind);
        EXPECT_EQ(row.explanation, o.explanation);
        // Checked after each row and not just in TearDown, so that a failure names the signal that
        // caused it.
        EXPECT_TRUE(same_signal_state(before_, current_signal_state()));
        // An ordinary call straight after the fault shows that the next one still works.
        EXPECT_EQ(7, run_guarded([] { return 7; }).result);
    }
}

TEST_F(ExecutionMonitor, StackOverflowIsCaughtInANestedCallAndWithTheProgramsOwnAlternateStack) {
    // Inside an outer guarded call, an inner one that ends must leave the alternate stack in place.
    outcome const nested = run_guarded([] {
        run_guarded([] { return 0; });
        // Without an alternate stack at this point the kernel could not start the handler, and the
        // process would die instead of reporting an error.
        return recurse_without_end(0);
    });
    EXPECT_EQ("signal: memory access violation", nested.explanation);

    // Static, because a registered signal stack must stay valid for as long as it is in use, and
    // 256 KiB is a lot to take from the test's own stack.
    static char own_stack[256 * 1024];
    stack_t own = {};
    own.ss_sp = own_stack;
    own.ss_size = sizeof own_stack;
    stack_t previous;
    ASSERT_EQ(0, sigaltstack(&own, &previous));
    outcome const o = run_guarded([] { return recurse_without_end(0); });
    stack_t after;
    sigaltstack(nullptr, &after);
    // The previous stack goes back before the checks; TearDown would otherwise report a changed
    // alternate stack.
    sigaltstack(&previous, nullptr);
    EXPECT_EQ(orvel::error_system_fatal, o.kind);
    EXPECT_EQ(static_cast<void*>(own_stack), after.ss_sp);
    EXPECT_EQ(sizeof own_stack, after.ss_size);
}

// The previous disposition is the default one here even where a sanitizer has installed its own.
void write_through_null_unguarded() {
    // Keeps the deliberate crash from leaving a core file.
    rlimit const no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGSEGV, SIG_DFL);
    run_guarded(write_through_null, false, 0);
    // Reached only if the write did not kill the process; a normal exit then fails the
    // KilledBySignal check.
    std::_Exit(0);
}

TEST_F(ExecutionMonitor, WithoutCatchingANullPointerWriteEndsTheProcessBySignal) {
    EXPECT_EXIT(write_through_null_unguarded(), ::testing::KilledBySignal(SIGSEGV), "");
}

// Outside a run of the framework nothing is left to complete: a fatal signal on a thread other than
// the guarded one gets the disposition it had before, and never jumps onto the guarded thread's stack.
void abort_on_another_thread_while_guarded() {
    rlimit const no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGABRT, SIG_DFL);
    outcome const o = run_guarded([] {
        std::thread([] { std::abort(); }).join();
        return 0;
    });
    // Printed only if the abort was wrongly absorbed, so that the output of the failed test shows
    // how the call ended.
    std::fprintf(stderr, "the guarded call ended: %s\n", o.explanation.c_str());
    std::_Exit(0);
}

TEST_F(ExecutionMonitor, AFatalSignalOnAnotherThreadKeepsItsDisposition) {
    EXPECT_EXIT(abort_on_another_thread_while_guarded(), ::testing::KilledBySignal(SIGABRT), "");
}

// Gives up after a while, so that a lost time limit fails the test instead of hanging it.
int busy_loop() {
    auto const start = std::chrono::steady_clock::now();
    unsigned long volatile spins = 0;
    // Eight seconds lie beyond the upper bounds of the timing tests, 3.9 s at most, so a lost
    // limit shows in the elapsed time as well as in the missing error.
    while (seconds_since(start) < 8)
        spins = spins + 1;
    return -1;
}

// Between guarded calls a termination signal waits for the next call; a second one ends the process at
// once, for a program that hangs where no call begins.
void terminate_twice_between_calls() {
    orvel::signal_scope const scope(true, true);
    raise(SIGTERM);
    // Getting here proves that the first SIGTERM was held back; its number is 15 on Linux.
    std::fprintf(stderr, "kept %d\n", orvel::ending_signal());
    raise(SIGTERM);
    std::_Exit(0);
}

TEST_F(ExecutionMonitor, ASecondTerminationSignalBetweenCallsEndsTheProcessAtOnce) {
    // The signal alone would not tell the first SIGTERM from the second; the printed text shows
    // that the process outlived the first.
    EXPECT_EXIT(terminate_twice_between_calls(), ::testing::KilledBySignal(SIGTERM), "kept 15");
}

// Within a scope the guarded calls find the handling in place; what a body changes of it is put back,
// so that the next call is still protected, and the scope leaves the state as it found it.
TEST_F(ExecutionMonitor, AScopeKeepsTheHandlingInPlaceForEveryCall) {
    orvel::signal_scope const scope(true, false);
    // The reference is taken inside the scope: a guarded call has to return to the scope's
    // handling, not to the state before it.
    signal_state const inside = current_signal_state();
    for (test_support::signal_change const& r : test_support::signal_changes) {
        SCOPED_TRACE(r.name);
        void (*const change)() = r.change;
        run_guarded([change] {
            change();
            return 0;
        });
        EXPECT_TRUE(same_signal_state(inside, current_signal_state()));
        // The three faults test different parts of what a body may have disturbed: the action for
        // SIGSEGV, the one for SIGFPE, and the alternate stack that an overflow needs.
        EXPECT_EQ("signal: memory access violation", run_guarded(write_through_null).explanation);
        EXPECT_EQ("signal: SIGFPE (arithmetic exception)", run_guarded(divide_by_zero).explanation);
        EXPECT_EQ("signal: memory access violation",
                  run_guarded([] { return recurse_without_end(0); }).explanation);
    }
}

// Only a termination signal with its default action is taken over: one the program ignores (as under
// nohup) or handles itself stays the program's. Everything is as before once the scope ends.
TEST_F(ExecutionMonitor, AScopeTakesOverOnlyTheTerminationSignalsLeftAtTheirDefault) {
    // Both dispositions are set here explicitly, so that the outcome does not depend on how the
    // test program was started.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous_hup;
    struct sigaction previous_term;
    sigaction(SIGHUP, &ignore, &previous_hup);
    struct sigaction default_action = ignore;
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &default_action, &previous_term);
    struct sigaction hup_inside;
    struct sigaction term_inside;
    {
        orvel::signal_scope const scope(false, true);
        sigaction(SIGHUP, nullptr, &hup_inside);
        sigaction(SIGTERM, nullptr, &term_inside);
    }
    struct sigaction term_after;
    sigaction(SIGTERM, nullptr, &term_after);
    // The dispositions go back before the checks. TearDown would not notice a leftover, as SIGHUP
    // and SIGTERM are not among the guarded signals.
    sigaction(SIGHUP, &previous_hup, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    EXPECT_EQ(SIG_IGN, hup_inside.sa_handler);
    EXPECT_NE(SIG_DFL, term_inside.sa_handler);
    // Together with the line before: a handler that is neither the default nor SIG_IGN, hence one
    // the scope installed.
    EXPECT_NE(SIG_IGN, term_inside.sa_handler);
    EXPECT_EQ(SIG_DFL, term_after.sa_handler);
}

// A termination signal ends the running call with a fatal error, and every later call at its start;
// the process then ends by that signal.
void terminate_during_scoped_call() {
    orvel::signal_scope const scope(true, true);
    outcome const running = run_guarded([] {
        // raise delivers to the calling thread before it returns, so the loop below starts only if
        // the signal failed to end the call.
        raise(SIGTERM);
        return busy_loop();
    });
    // The body would return 1, yet the call is expected to report the same kind and explanation as
    // the one that was interrupted.
    outcome const later = run_guarded([] { return 1; });
    std::fprintf(stderr, "%d %s; %d %s; ending %d\n", int(running.kind), running.explanation.c_str(),
                 int(later.kind), later.explanation.c_str(), orvel::ending_signal());
    // Ends the process by the very signal it received, so that the parent sees SIGTERM as the
    // cause of death and not an exit code.
    orvel::end_by_signal(orvel::ending_signal());
}

TEST_F(ExecutionMonitor, ATerminationSignalInAScopeEndsTheRunningCallAndThenTheProcess) {
    EXPECT_EXIT(terminate_during_scoped_call(), ::testing::KilledBySignal(SIGTERM),
                "225 signal: SIGTERM \\(termination requested\\); 225 signal: SIGTERM \\(termination "
                "requested\\); ending 15");
}

// sleep returns early once a handler has run. If the handler merely returned, the body would give
// -1 instead of a timeout, so this checks that the call is really left from within a blocking
// system call.
int blocked_in_sleep() {
    sleep(8);
    return -1;
}

// The limit has to work with and without the catching of system errors, and for a body that
// computes as well as one that waits in the kernel.
TEST_F(ExecutionMonitor, ABodyPastItsTimeLimitEndsWithATimeout) {
    struct row {
        char const* name;
        int (*body)();
        bool catch_system_errors;
    };
    row const rows[] = {
        {"busy loop, catching on", busy_loop, true},
        {"busy loop, catching off", busy_loop, false},
        {"sleep, catching on", blocked_in_sleep, true},
        {"sleep, catching off", blocked_in_sleep, false},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.name);
        auto const start = std::chrono::steady_clock::now();
        outcome const o = run_guarded(r.body, r.catch_system_errors, 1);
        double const elapsed = seconds_since(start);
        EXPECT_TRUE(o.raised);
        EXPECT_EQ(orvel::error_timeout, o.kind);
        EXPECT_EQ("signal: SIGALRM (timeout while executing function)", o.explanation);
        EXPECT_GT(elapsed, 0.9);
        EXPECT_LT(elapsed, 1.9);
    }
}

// Spins instead of sleeping, because a SIGALRM would cut a sleep short while this lasts its full
// time whatever signals arrive.
int spin_for(double seconds, int result) {
    auto const start = std::chrono::steady_clock::now();
    unsigned long volatile spins = 0;
    while (seconds_since(start) < seconds)
        spins = spins + 1;
    return result;
}

int spin_for_four_tenths() { return spin_for(0.4, 0); }
int spin_for_a_second() { return spin_for(1, 1); }
int spin_for_two_seconds() { return spin_for(2, 2); }

// Both times count from one start, taken before the outer call. If the outer call ended before the
// inner one did, inner_end would stay 0.
struct nested_timing {
    outcome inner;
    double inner_end = 0;
    outcome outer;
    double outer_end = 0;
};

// An outer guarded call with its own limit runs an inner guarded call, then loops until stopped.
nested_timing run_nested(int outer_limit, int inner_limit, int (*inner_body)()) {
    nested_timing t;
    auto const start = std::chrono::steady_clock::now();
    t.outer = run_guarded(
        [&] {
            // Written through a reference to an object outside the guarded call, so the inner
            // results survive when the outer timeout abandons this frame.
            t.inner = run_guarded(inner_body, true, inner_limit);
            t.inner_end = seconds_since(start);
            return busy_loop();
        },
        true, outer_limit);
    t.outer_end = seconds_since(start);
    return t;
}

int returns_at_once() { return 3; }

// The inner call must cancel its own 1 s alarm and bring back the outer one. A leftover inner
// alarm would end the outer call near 1 s, a lost outer deadline only at 8 s.
TEST_F(ExecutionMonitor, AnEnclosingDeadlineHoldsAfterAnInnerCallWithAShorterLimit) {
    nested_timing const t = run_nested(2, 1, returns_at_once);
    EXPECT_EQ(3, t.inner.result);
    EXPECT_LT(t.inner_end, 0.5);
    EXPECT_EQ(orvel::error_timeout, t.outer.kind);
    EXPECT_GT(t.outer_end, 1.5);
    EXPECT_LT(t.outer_end, 2.9);
}

// The inner call uses up 1 s of the outer 3 s, so the outer one is due near 3 s. Starting its
// limit afresh would give about 4 s, past the upper bound.
TEST_F(ExecutionMonitor, AnEnclosingDeadlineHoldsAfterAnInnerCallTimedOut) {
    nested_timing const t = run_nested(3, 1, busy_loop);
    EXPECT_EQ(orvel::error_timeout, t.inner.kind);
    EXPECT_NEAR(1.0, t.inner_end, 0.5);
    EXPECT_EQ(orvel::error_timeout, t.outer.kind);
    EXPECT_GT(t.outer_end, 2.5);
    EXPECT_LT(t.outer_end, 3.9);
}

TEST_F(ExecutionMonitor, AnInnerLimitNeverReachesPastTheEnclosingDeadline) {
    nested_timing const t = run_nested(1, 5, busy_loop);
    EXPECT_EQ(orvel::error_timeout, t.inner.kind);
    EXPECT_NEAR(1.0, t.inner_end, 0.5);
    // The enclosing deadline was due when the inner call ended: it gets at least one more second.
    EXPECT_EQ(orvel::error_timeout, t.outer.kind);
    // The inner call ends near 1 s instead of 5 s, and with one more second the outer one ends
    // near 2 s.
    EXPECT_GT(t.outer_end, 1.7);
    EXPECT_LT(t.outer_end, 2.9);
}

// A limit of 0 gives the inner call no deadline of its own, but it does not suspend the enclosing
// one, which ends it at 1 s.
TEST_F(ExecutionMonitor, AnEnclosingDeadlineEndsAnInnerCallWithoutLimitAndStillHoldsAfterwards) {
    nested_timing const t = run_nested(1, 0, busy_loop);
    EXPECT_EQ(orvel::error_timeout, t.inner.kind);
    EXPECT_NEAR(1.0, t.inner_end, 0.5);
    EXPECT_EQ(orvel::error_timeout, t.outer.kind);
    EXPECT_GT(t.outer_end, 1.7);
    EXPECT_LT(t.outer_end, 2.9);
}

// Under whole seconds each inner call could put the enclosing deadline back by up to half a second.
TEST_F(ExecutionMonitor, RepeatedInnerCallsDoNotPushAnEnclosingDeadlineBack) {
    // Made out here, and the inner errors not copied: the outer time-out abandons the frames of the
    // inner calls, and whatever they own.
    callback0<int> const inner(spin_for_four_tenths);
    auto const start = std::chrono::steady_clock::now();
    outcome const outer = run_guarded(
        [start, &inner] {
            execution_monitor monitor;
            // After the first 0.4 s call 1.6 s are left. Rounded to 2 s, the deadline would move
            // from 2.0 to 2.4, then to 2.8, and so on until this loop gives up at 8 s.
            while (seconds_since(start) < 8) {
                try {
                    monitor.execute(inner, true, 1);
                } catch (execution_exception const&) {
                }
            }
            return -1;
        },
        true, 2);
    double const elapsed = seconds_since(start);
    EXPECT_EQ(orvel::error_timeout, outer.kind);
    EXPECT_GT(elapsed, 1.9);
    // The deadline may strike inside an inner call, whose error is swallowed; the outer call then
    // gets about one more second, hence more than 3 s are allowed.
    EXPECT_LT(elapsed, 3.4);
}

// Written by the signal handler and polled by program_alarm_came; volatile makes the polling loop
// read it anew each time round.
int volatile s_program_alarms = 0;

void count_program_alarm(int) { s_program_alarms = s_program_alarms + 1; }

// Returns as soon as the count is reached and gives up after half a second, since an alarm brought
// back at the end of a call may need a moment to arrive.
bool program_alarm_came(int count) {
    auto const start = std::chrono::steady_clock::now();
    while (s_program_alarms < count && seconds_since(start) < 0.5) {
    }
    return s_program_alarms >= count;
}

// An alarm that the program set itself is no deadline of the guarded call: the call keeps its own
// limit, and the program's alarm, due while the call ran, expires once the call is over.
TEST_F(ExecutionMonitor, AnAlarmOfTheProgramIsNoDeadlineOfTheCall) {
    struct sigaction counting = {};
    counting.sa_handler = count_program_alarm;
    sigemptyset(&counting.sa_mask);
    struct sigaction previous;
    sigaction(SIGALRM, &counting, &previous);
    s_program_alarms = 0;
    // Due halfway through the 2 s body of the next call, whose own limit of 10 s is not reached.
    alarm(1);
    outcome const limited = run_guarded(spin_for_two_seconds, true, 10);
    bool const came_after_the_call = program_alarm_came(1);
    // A second call of 1 s gives the alarm time to come again; the count of 1 at the end shows
    // that it was delivered just once.
    outcome const next = run_guarded(spin_for_a_second, true, 0);
    int const alarms = s_program_alarms;
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_FALSE(limited.raised) << limited.explanation;
    EXPECT_EQ(2, limited.result);
    EXPECT_TRUE(came_after_the_call);
    EXPECT_FALSE(next.raised) << next.explanation;
    EXPECT_EQ(1, alarms);
}

TEST_F(ExecutionMonitor, AnAlarmOfTheProgramSurvivesAGuardedCall) {
    // alarm and the interval timer share one timer per process, so the 1 s limit of the guarded
    // call displaces these 100 s, and the call has to put them back.
    alarm(100);
    signal_state const armed = current_signal_state();
    outcome const o = run_guarded([] { return 1; }, true, 1);
    signal_state const after = current_signal_state();
    // Cancelled before the checks, so that no alarm is left running for TearDown or later tests.
    alarm(0);
    EXPECT_EQ(1, o.result);
    EXPECT_NEAR(100.0, alarm_left(after), 1.5);
    EXPECT_TRUE(same_signal_state(armed, after));
}

// The count includes the entries "." and ".." and the descriptor opendir itself holds. These are
// the same in each reading, so comparing two readings is still exact.
std::size_t open_descriptors() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// The first number in statm is the total size of the address space in pages; -1 stands for a
// failed reading.
long virtual_pages() {
    long pages = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = -1;
        std::fclose(f);
    }
    return pages;
}

TEST_F(ExecutionMonitor, TenThousandFaultingCallsAreAllRecoveredWithoutGrowth) {
    callback0<int> const body(write_through_null);
    // Calls the monitor directly, because run_guarded would copy the explanation into a string and
    // so add heap traffic of its own.
    auto fault_once = [&body] {
        try {
            execution_monitor().execute(body, true, 0);
        } catch (execution_exception const& ex) {
            return ex.kind == orvel::error_system_fatal;
        }
        return false;
    };
    // The first calls and the first readings fill caches of the C and C++ run time.
    for (int i = 0; i < 100; ++i)
        fault_once();
    virtual_pages();
    open_descriptors();
    long const pages_before = virtual_pages();
    std::size_t const fds_before = open_descriptors();
    // The bytes handed out by malloc and not yet given back. Requiring the same value after 10000
    // faults means that not even one small block per call may stay behind.
    std::size_t const heap_before = mallinfo2().uordblks;
    int recovered = 0;
    for (int i = 0; i < 10000; ++i)
        recovered += fault_once() ? 1 : 0;
    std::size_t const heap_after = mallinfo2().uordblks;
    long const pages_after = virtual_pages();
    std::size_t const fds_after = open_descriptors();
    EXPECT_EQ(10000, recovered);
    EXPECT_EQ(heap_before, heap_after);
    EXPECT_EQ(pages_before, pages_after);
    EXPECT_EQ(fds_before, fds_after);
}

TEST_F(ExecutionMonitor, ANormalGuardedCallMakesNoHeapAllocation) {
    callback0<int> const body([] { return 5; });
    execution_monitor monitor;
    // Read after the callback and the monitor are built, so that only the calls themselves are
    // counted.
    unsigned long const before = test_support::allocation_count;
    int const results = monitor.execute(body, true, 0) + monitor.execute(body, false, 0) +
                        monitor.execute(body, true, 3) + monitor.execute(body, false, 3);
    // Taken before the checks, which may allocate themselves. Four calls returning 5 each give the
    // 20 that shows all of them ran.
    unsigned long const made = test_support::allocation_count - before;
    EXPECT_EQ(20, results);
    EXPECT_EQ(0ul, made);
}

} // namespace
