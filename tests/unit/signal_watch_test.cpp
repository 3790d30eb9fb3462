/*
 * Checks that changes to the handling of the caught fatal signals and to the alternate signal
 * stack are counted, and that the fallback functions act like those of the C library. The counting
 * tests compare signal_changes() before and after a call, and skip when signal_changes_all_seen()
 * reports that the wrappers are not reached. The fallback tests need no counter: they call the
 * functions of signal_watch_detail directly and read the resulting state back. Signal actions, the
 * thread's mask and the alternate stack outlive a test, so the fixture saves them first and
 * restores them at the end.
 */
#include <orvel/test/detail/signal_watch.hpp>

#include "support/signal_changes.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>

#include <signal.h>

namespace {

namespace watch = orvel::detail::signal_watch_detail;

// A sanitizer's runtime linked into the program brings definitions of its own of the wrapped
// functions, which then take the wrappers' place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool const s_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// __has_feature is called in an #if of its own because a preprocessor that lacks it could not
// parse the call, even behind a defined() test on the same line.
bool const s_sanitized = true;
#else
bool const s_sanitized = false;
#endif
#else
bool const s_sanitized = false;
#endif
using orvel::detail::signal_changes;

// Two different handlers let a result show whether it is the old action, set by prepare, or the
// new one.
void first_handler(int) {}
void second_handler(int) {}

using test_support::call_sigignore;
using test_support::call_sigset;

// What a signal's handling is: its action and whether the thread blocks it.
struct handling {
    __sighandler_t handler;
    int flags;
    // True when the signal is in its own action's sa_mask, whereas blocked below is about the
    // thread's mask at the moment of reading.
    bool blocks_itself;
    bool blocked;
};

// Changes nothing: a null new action and a null new mask make both calls pure queries.
handling handling_of(int sig) {
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    // Other flags are masked off, so that only these can make two handlings differ.
    int const relevant = SA_RESTART | SA_RESETHAND | SA_NODEFER | SA_SIGINFO | SA_ONSTACK;
    return {now.sa_handler, now.sa_flags & relevant, sigismember(&now.sa_mask, sig) == 1,
            sigismember(&mask, sig) == 1};
}

// Comparing texts lets a failed expectation print both handlings in readable form.
std::string describe(handling const& h) {
    return std::string(h.handler == first_handler    ? "first"
                       : h.handler == second_handler ? "second"
                       : h.handler == SIG_IGN        ? "ignored"
                       : h.handler == SIG_DFL        ? "default"
                                                     : "other") +
           " flags " + std::to_string(h.flags) + (h.blocks_itself ? " blocks itself" : "") +
           (h.blocked ? " blocked" : "");
}

// Gives sig a known handling: first_handler, with no flags, blocked by the thread or not.
void prepare(int sig, bool blocked) {
    struct sigaction start = {};
    start.sa_handler = first_handler;
    sigemptyset(&start.sa_mask);
    sigaction(sig, &start, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // The set holds only sig, so the blocking of other signals is untouched. Unblocking must be
    // explicit, because an earlier call with SIG_HOLD may have left the signal blocked.
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &only, nullptr);
}

class SignalWatch : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kept_count; ++i)
            sigaction(kept[i], nullptr, &saved[i]);
        pthread_sigmask(SIG_SETMASK, nullptr, &saved_mask);
        sigaltstack(nullptr, &saved_stack);
    }
    // These calls may themselves be counted as changes, so a test has to take its own starting
    // count and cannot expect zero.
    void TearDown() override {
        for (std::size_t i = 0; i < kept_count; ++i)
            sigaction(kept[i], &saved[i], nullptr);
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
        sigaltstack(&saved_stack, nullptr);
    }

    static std::size_t const kept_count = 4;
    // The fatal signals that the signal_changes table alters, and SIGUSR1, which stands for a
    // signal that is not watched. A test that changes another signal must add it here and raise
    // kept_count, or its action leaks into later tests.
    int const kept[kept_count] = {SIGFPE, SIGBUS, SIGSEGV, SIGUSR1};
    struct sigaction saved[kept_count];
    sigset_t saved_mask;
    stack_t saved_stack;
};

} // namespace

// This program is linked dynamically, as test programs usually are: every call of the wrapped
// functions, its own and those of the libraries it loads, reaches the wrappers.
TEST_F(SignalWatch, EveryChangeIsSeenInADynamicallyLinkedProgram) {
    if (s_sanitized)
        GTEST_SKIP() << "a sanitizer's runtime may stand in front of the wrappers";
    EXPECT_TRUE(orvel::detail::signal_changes_all_seen());
}

TEST_F(SignalWatch, SettingACaughtSignalsActionOrTheAlternateStackIsCounted) {
    if (!orvel::detail::signal_changes_all_seen())
        GTEST_SKIP() << "the wrappers do not stand in front of the C library in this program";
    for (test_support::signal_change const& r : test_support::signal_changes) {
        // The count is read anew for each row because the changes pile up until TearDown. It need
        // only grow, not grow by one: the row that ignores SIGBUS and SIGFPE makes two calls.
        unsigned long const before = signal_changes();
        r.change();
        EXPECT_GT(signal_changes(), before) << r.name;
    }
}

TEST_F(SignalWatch, ReadingAndSettingOtherSignalsAreNotCounted) {
    if (!orvel::detail::signal_changes_all_seen())
        GTEST_SKIP() << "the wrappers do not stand in front of the C library in this program";
    unsigned long const before = signal_changes();
    struct sigaction now;
    sigaction(SIGSEGV, nullptr, &now);
    stack_t stack;
    sigaltstack(nullptr, &stack);
    signal(SIGUSR1, first_handler);
    // Passes on the action just read from SIGSEGV, so it is the signal number and not the action
    // that keeps this call out of the count.
    sigaction(SIGUSR1, &now, nullptr);
    EXPECT_EQ(signal_changes(), before);
}

// Each function done with the C library's own entry points leaves a signal's handling as the C
// library's own function does, and returns what it returns, from the same start.
TEST_F(SignalWatch, TheFallbacksDoWhatTheCLibraryDoes) {
    using function = __sighandler_t (*)(int, __sighandler_t);
    struct row {
        char const* name;
        function library;
        function fallback;
    };
    // sigignore takes no disposition and returns an int, so both of its lambdas drop the second
    // argument and turn 0 into SIG_DFL and a failure into SIG_ERR to fit the common signature.
    row const rows[] = {
        {"signal", [](int sig, __sighandler_t h) { return signal(sig, h); }, watch::restarting_handler},
        {"sigset", call_sigset, watch::hold_or_set},
        {"sigignore", [](int sig, __sighandler_t) { return call_sigignore(sig) == 0 ? SIG_DFL : SIG_ERR; },
         [](int sig, __sighandler_t) { return watch::ignore(sig) == 0 ? SIG_DFL : SIG_ERR; }},
    };
    // SIG_HOLD matters for sigset, which then blocks the signal and leaves its action alone. For
    // the other functions, whatever the C library does is what is expected.
    __sighandler_t const dispositions[] = {second_handler, SIG_IGN, SIG_DFL, SIG_HOLD};
    for (row const& r : rows) {
        for (__sighandler_t const disposition : dispositions) {
            // The starting mask matters because sigset returns SIG_HOLD for a signal that was
            // blocked, and unblocks it when given any other disposition.
            for (bool const blocked : {false, true}) {
                std::string const where = std::string(r.name) + (blocked ? ", blocked" : "");
                prepare(SIGUSR1, blocked);
                __sighandler_t const library_result = r.library(SIGUSR1, disposition);
                handling const library_handling = handling_of(SIGUSR1);
                // The library's call has changed the action and perhaps the mask, so the same
                // start is set up again before the fallback runs.
                prepare(SIGUSR1, blocked);
                __sighandler_t const fallback_result = r.fallback(SIGUSR1, disposition);
                handling const fallback_handling = handling_of(SIGUSR1);
                EXPECT_EQ(library_result, fallback_result) << where;
                EXPECT_EQ(describe(library_handling), describe(fallback_handling)) << where;
            }
        }
        // Signal 0 is not a valid number. Clearing errno first proves that EINVAL comes from this
        // call.
        errno = 0;
        EXPECT_EQ(r.fallback(0, SIG_DFL), SIG_ERR) << r.name;
        EXPECT_EQ(errno, EINVAL) << r.name;
        prepare(SIGUSR1, false);
        // Whether SIG_ERR is refused as a disposition is asked of the C library and not assumed;
        // the fallback only has to agree.
        bool const library_refuses = r.library(SIGUSR1, SIG_ERR) == SIG_ERR;
        prepare(SIGUSR1, false);
        EXPECT_EQ(r.fallback(SIGUSR1, SIG_ERR) == SIG_ERR, library_refuses) << r.name;
    }
}

TEST_F(SignalWatch, TheAlternateStackFallbackSetsAndReportsTheStack) {
    // Static, because the area stays installed as the signal stack until TearDown, after the test
    // body's frame is gone.
    static char area[64 * 1024];
    stack_t own = {};
    own.ss_sp = area;
    own.ss_size = sizeof area;
    ASSERT_EQ(watch::set_alt_stack(&own, nullptr), 0);
    stack_t now = {};
    ASSERT_EQ(watch::set_alt_stack(nullptr, &now), 0);
    EXPECT_EQ(now.ss_sp, static_cast<void*>(area));
    EXPECT_EQ(now.ss_size, sizeof area);
    stack_t bad = own;
    // Everything else is copied from the stack accepted above, so the size, far below the system's
    // minimum, is the only cause for ENOMEM.
    bad.ss_size = 1;
    errno = 0;
    EXPECT_EQ(watch::set_alt_stack(&bad, nullptr), -1);
    EXPECT_EQ(errno, ENOMEM);
}
