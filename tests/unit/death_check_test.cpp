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

bool has_default_action(int sig) {
    struct sigaction action = {};
    sigaction(sig, nullptr, &action);
    return action.sa_handler == SIG_DFL;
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

// Inside a guarded call of a run's signal scope, whose handlers, alternate stack and timer are all
// in place, a forked child that leaves the monitor finds the actions the process had before it.
TEST(death_check_child, leaves_the_monitor_as_the_process_had_it_before) {
    ASSERT_TRUE(has_default_action(SIGSEGV) && has_default_action(SIGABRT) && has_default_action(SIGALRM));
    orvel::signal_scope const scope(true, true);
    int status = -1;
    orvel::execution_monitor().execute(
        [&status]() {
            pid_t const child = fork();
            if (child == 0) {
                orvel::leave_monitor_in_child();
                stack_t alt = {};
                sigaltstack(nullptr, &alt);
                bool const left = has_default_action(SIGSEGV) && has_default_action(SIGABRT) &&
                                  has_default_action(SIGFPE) && has_default_action(SIGALRM) &&
                                  has_default_action(SIGTERM) && (alt.ss_flags & SS_DISABLE) != 0;
                _exit(left ? 0 : 1);
            }
            waitpid(child, &status, 0);
            return 0;
        },
        true, 30);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using death_fixture = tools_fixture;

TEST_F(death_fixture, an_invalid_pattern_fails_the_check_without_running_the_statement) {
    static int ran[2];
    ASSERT_EQ(pipe(ran), 0);
    run_case([] { ORVEL_CHECK_DEATH(ssize_t(write(ran[1], "x", 1)), "(unclosed"); });
    close(ran[1]);
    char byte;
    EXPECT_EQ(read(ran[0], &byte, 1), 0);
    close(ran[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, level_error);
    std::string const expected =
        "check |ssize_t(write(ran[1], \"x\", 1)) dies| failed|. |[invalid regular expression \"(unclosed\": ";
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

} // namespace
