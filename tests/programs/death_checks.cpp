// Death checks: children that die by a signal, by exit(3), and that do not die; a regular
// expression that does not match; a child that hangs until the case's time limit; a critical
// form ending its case; a check failing inside the child.
#include <orvel/test.hpp>
#include <orvel/test/death_check.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail_with(int code) {
    std::fputs("bad input\n", stderr);
    std::exit(code);
}

[[noreturn]] void hang() {
    for (;;)
        pause();
}

} // namespace

ORVEL_TEST_CASE(dies_by_signal) {
    ORVEL_CHECK_DEATH(std::abort(), "");
    ORVEL_CHECK_EXIT(std::abort(), orvel::killed_by(SIGABRT), "");
    ORVEL_CHECK_EXIT(std::raise(SIGTERM), orvel::killed_by(SIGABRT), "");
    ORVEL_CHECK_EXIT(std::abort(), orvel::exited_with(3), "");
}

// Text buffered in a stdio stream before the checks: a child that calls exit would write it again
// unless the check flushed it first.
ORVEL_TEST_CASE(exits_with_3) {
    std::FILE* const file = std::tmpfile();
    ORVEL_REQUIRE(file != nullptr);
    std::fputs("written once\n", file);
    ORVEL_CHECK_DEATH(fail_with(3), "bad input");
    ORVEL_CHECK_EXIT(fail_with(3), orvel::exited_with(3), "^bad");
    ORVEL_CHECK_EXIT(fail_with(3), orvel::exited_with(4), "bad");
    ORVEL_CHECK_EXIT(fail_with(3), orvel::killed_by(SIGABRT), "");
    std::rewind(file);
    char text[64] = {};
    std::size_t const length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    ORVEL_CHECK_EQUAL(std::string(text, length), "written once\n");
}

ORVEL_TEST_CASE(does_not_die) {
    ORVEL_CHECK_DEATH(std::fputs("still here\n", stderr), "");
    ORVEL_CHECK_DEATH(std::exit(0), "");
    ORVEL_CHECK_DEATH(throw std::runtime_error("thrown"), "");
    ORVEL_CHECK_EXIT(return, orvel::exited_with(1), "");
    ORVEL_WARN_DEATH(std::fputs("warned\t\"quoted\"\n", stderr), "");
}

ORVEL_TEST_CASE(regex_does_not_match) {
    ORVEL_CHECK_DEATH(fail_with(3), "good input");
    ORVEL_CHECK_EXIT(std::abort(), orvel::killed_by(SIGABRT), "anything at all");
}

ORVEL_TEST_CASE(check_failing_in_the_child) {
    ORVEL_CHECK_DEATH(
        {
            ORVEL_CHECK(1 == 2);
            std::abort();
        },
        "check 1 == 2 failed");
}

ORVEL_TEST_CASE(hangs, orvel::unit_test::timeout(1)) { ORVEL_CHECK_DEATH(hang(), ""); }

// After the hanging child was ended, no child is left, not even one waiting to be reaped.
ORVEL_TEST_CASE(no_child_left) {
    errno = 0;
    ORVEL_CHECK(waitpid(-1, nullptr, WNOHANG) == -1);
    ORVEL_CHECK(errno == ECHILD);
}

// Run only when named: the golden driver sends SIGTERM as soon as the file "waiting" exists, while
// the parent waits for a child that hangs. The run ends by that signal with its documents
// complete, and the child is killed with it (else the driver, which reads the program's output
// to its end, would wait for the child that holds it open).
ORVEL_TEST_CASE(terminated_while_waiting, orvel::unit_test::disabled()) {
    char const* const scratch = std::getenv("ORVEL_GOLDEN_TMP");
    std::FILE* const flag = std::fopen((std::string(scratch ? scratch : ".") + "/waiting").c_str(), "w");
    ORVEL_REQUIRE(flag != nullptr);
    std::fclose(flag);
    ORVEL_CHECK_DEATH(hang(), "");
}

ORVEL_TEST_CASE(require_ends_the_case) {
    ORVEL_REQUIRE_DEATH(std::fputs("returns\n", stderr), "");
    ORVEL_ERROR("not reached");
}
