// Death checks in-process: the child leaves the monitor, the predicates read wait statuses, and a
// failure shows what the golden cases cannot (an invalid pattern, a long or binary output, a
// predicate of the program's own, a child made on another thread).

#include "test_tools_support.hpp"

#include <orvel/test/callback.hpp>
#include <orvel/test/death_check.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tools_test;

// The wait status of a child that ends as end says.
int status_of(void (*end)()) {
    pid_t const child = fork();
    if (child == 0) {
        end();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// A pipe that a statement writes into when it runs.
int ran[2];
void say_it_ran() {
    ssize_t const written = write(ran[1], "x", 1);
    (void)written;
}

TEST(death_check_predicates, accept_exactly_the_end_they_name) {
    int const exited_0 = status_of([] { _exit(0); });
    int const exited_3 = status_of([] { _exit(3); });
    int const aborted = status_of([] {
        signal(SIGABRT, SIG_DFL);
        std::abort();
    });
    int const terminated = status_of([] { raise(SIGTERM); });
    struct row {
        char const* name;
        bool exited_with_3;
        bool killed_by_abort;
        bool died;
        int status;
    } const rows[] = {
        {"exit 0", false, false, false, exited_0},
        {"exit 3", true, false, true, exited_3},
        {"SIGABRT", false, true, true, aborted},
        {"SIGTERM", false, false, true, terminated},
    };
    for (row const& r : rows) {
        EXPECT_EQ(orvel::exited_with(3)(r.status), r.exited_with_3) << r.name;
        EXPECT_EQ(orvel::killed_by(SIGABRT)(r.status), r.killed_by_abort) << r.name;
        EXPECT_EQ(orvel::test_tools::tt_detail::died()(r.status), r.died) << r.name;
    }
}

int const monitored_signals[] = {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT, SIGALRM, SIGTERM, SIGINT, SIGHUP};

// The actions of the signals the monitor takes, and the alternate stack: each handler's address.
struct signal_state {
    void (*handlers[sizeof monitored_signals / sizeof monitored_signals[0]])(int);
    void* alt_stack;
    int alt_stack_flags;

    static signal_state now() {
        signal_state state = {};
        for (std::size_t i = 0; i < sizeof monitored_signals / sizeof monitored_signals[0]; ++i) {
            struct sigaction action = {};
            sigaction(monitored_signals[i], nullptr, &action);
            state.handlers[i] = action.sa_handler;
        }
        stack_t alt = {};
        sigaltstack(nullptr, &alt);
        state.alt_stack = alt.ss_sp;
        state.alt_stack_flags = alt.ss_flags;
        return state;
    }

    bool operator==(signal_state const& other) const {
        for (std::size_t i = 0; i < sizeof handlers / sizeof handlers[0]; ++i)
            if (handlers[i] != other.handlers[i])
                return false;
        return alt_stack == other.alt_stack && alt_stack_flags == other.alt_stack_flags;
    }
};

// Inside a guarded call of a run's signal scope, whose handlers, alternate stack and timer are all
// in place, a forked child that leaves the monitor finds the actions and the alternate stack the
// process had before the monitor (the system's defaults, or a sanitizer's).
TEST(death_check_child, leaves_the_monitor_as_the_process_had_it_before) {
    signal_state const before = signal_state::now();
    orvel::signal_scope const scope(true, true);
    int status = -1;
    bool monitored = false;
    orvel::execution_monitor().execute(
        [&]() {
            monitored = !(signal_state::now() == before);
            pid_t const child = fork();
            if (child == 0) {
                orvel::leave_monitor_in_child();
                _exit(signal_state::now() == before ? 0 : 1);
            }
            waitpid(child, &status, 0);
            return 0;
        },
        true, 30);
    EXPECT_TRUE(monitored);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using death_fixture = tools_fixture;

TEST_F(death_fixture, an_invalid_pattern_fails_the_check_without_running_the_statement) {
    ASSERT_EQ(pipe(ran), 0);
    run_case([] { ORVEL_CHECK_DEATH(say_it_ran(), "(unclosed"); });
    close(ran[1]);
    char byte;
    EXPECT_EQ(read(ran[0], &byte, 1), 0);
    close(ran[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, level_error);
    std::string const expected =
        "check |say_it_ran() dies| failed|. |[invalid regular expression \"(unclosed\": ";
    EXPECT_EQ(entries[0].values.substr(0, expected.size()), expected);
    EXPECT_EQ(observer.failed, 1);
}

TEST_F(death_fixture, a_failure_shows_the_start_of_the_output_with_control_characters_escaped) {
    run_case([] {
        ORVEL_CHECK_DEATH(
            {
                std::fputs("\x01\x7f", stderr);
                for (int i = 0; i < 300; ++i)
                    std::fputc('a' + i % 26, stderr);
            },
            "");
    });
    ASSERT_EQ(entries.size(), 1u);
    std::string alphabet;
    for (int i = 0; i < 198; ++i)
        alphabet += static_cast<char>('a' + i % 26);
    std::string const values = entries[0].values;
    std::string const shown = "[did not die; standard error: \"\\x01\\x7f" + alphabet + "\"...]";
    ASSERT_GE(values.size(), shown.size()) << values;
    EXPECT_EQ(values.substr(values.size() - shown.size()), shown);
}

TEST_F(death_fixture, a_predicate_of_the_programs_own_gets_the_wait_status) {
    int seen = -1;
    run_case([&seen] {
        ORVEL_CHECK_EXIT(_exit(7),
                         ([&seen](int status) { return (seen = status), WEXITSTATUS(status) == 7; }), "^$");
    });
    EXPECT_EQ(entries[0].values, "check |_exit(7) ends as ([&seen](int status) { return (seen = status), "
                                 "WEXITSTATUS(status) == 7; })| passed");
    EXPECT_TRUE(WIFEXITED(seen));
    EXPECT_EQ(observer.failed, 0);
}

// The statement runs in a child of the calling thread: the check works on a thread other than
// the one that runs the test case, where it counts for the case as any check made there does.
TEST_F(death_fixture, a_check_made_on_another_thread_runs_its_child_from_that_thread) {
    run_case([] {
        std::thread worker([] { ORVEL_CHECK_EXIT(_exit(5), orvel::exited_with(5), ""); });
        worker.join();
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].values, "check |_exit(5) ends as orvel::exited_with(5)| passed");
}

// How the statement ended reaches the parent apart from what it wrote, whatever it did to its
// standard error: a statement that returns is told from one that dies, and its output is shown as
// it wrote it.
TEST_F(death_fixture, a_statement_that_returns_is_told_apart_whatever_it_did_to_its_standard_error) {
    struct row {
        char const* name;
        void (*statement)();
        char const* shown;
    } const rows[] = {
        {"writes and returns", [] { std::fputs("partial", stderr); },
         "[did not die; standard error: \"partial\"]"},
        {"closes descriptor 2", [] { close(STDERR_FILENO); }, "[did not die; standard error: \"\"]"},
        {"sends descriptor 2 elsewhere", [] { dup2(open("/dev/null", O_WRONLY), STDERR_FILENO); },
         "[did not die; standard error: \"\"]"},
        {"throws", [] { throw 1; }, "[did not die: the statement threw an exception; standard error: \"\"]"},
    };
    for (row const& r : rows) {
        entries.clear();
        void (*const statement)() = r.statement;
        run_case([statement] { ORVEL_CHECK_DEATH(statement(), ""); });
        ASSERT_EQ(entries.size(), 1u) << r.name;
        std::string const& values = entries[0].values;
        std::string const shown = r.shown;
        ASSERT_GE(values.size(), shown.size()) << r.name << ": " << values;
        EXPECT_EQ(values.substr(values.size() - shown.size()), shown) << r.name;
    }
}

// A statement that forks ends twice when both processes return; the output shows neither end.
TEST_F(death_fixture, a_statement_that_forks_and_returns_twice_shows_only_its_output) {
    run_case([] {
        ORVEL_CHECK_DEATH(
            {
                pid_t const twin = fork();
                std::fputs(twin == 0 ? "" : "x", stderr);
                if (twin > 0)
                    waitpid(twin, nullptr, 0);
            },
            "");
    });
    ASSERT_EQ(entries.size(), 1u);
    std::string const shown = "[did not die; standard error: \"x\"]";
    std::string const& values = entries[0].values;
    ASSERT_GE(values.size(), shown.size()) << values;
    EXPECT_EQ(values.substr(values.size() - shown.size()), shown);
}

// Checks in a row with different patterns each judge by their own, also when one repeats.
TEST_F(death_fixture, checks_in_a_row_each_match_their_own_pattern) {
    struct row {
        char const* pattern;
        bool passes;
    } const rows[] = {{"^boom$", true}, {"^bang$", false}, {"", true},
                      {"^boom$", true}, {"o+m", true},     {"^bang$", false}};
    for (row const& r : rows) {
        entries.clear();
        std::string const pattern = r.pattern;
        run_case([&pattern] {
            ORVEL_CHECK_DEATH(
                {
                    std::fputs("boom", stderr);
                    std::abort();
                },
                pattern);
        });
        ASSERT_EQ(entries.size(), 1u) << r.pattern;
        EXPECT_EQ(entries[0].level == level_error, !r.passes) << r.pattern << ": " << entries[0].values;
    }
}

} // namespace
