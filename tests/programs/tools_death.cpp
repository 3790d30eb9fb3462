// Death checks: statements that die by a signal, by exit(3), that return or throw instead, whose
// standard error does not match, a child that hangs until the case's time limit, and the levels.
#include "tools_program.hpp"

#include <orvel/test/death.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace {

// The message is on standard error before the abort, because stderr is unbuffered and abort() need
// not flush streams.
void fail_loudly(char const* why) {
    std::fprintf(stderr, "fatal: %s\n", why);
    std::abort();
}

void quit(int code) {
    std::fprintf(stderr, "bye\n");
    std::exit(code);
}

void returns() {}

void throws() { throw std::runtime_error("not a death"); }

void hang() {
    // pause() returns once a handler has run, so the loop is what keeps the child from coming
    // back.
    for (;;)
        pause();
}

void deaths() {
    ORVEL_CHECK_DEATH(fail_loudly("null input"), "null input");
    ORVEL_CHECK_DEATH(quit(3), "");
    ORVEL_CHECK_DEATH(std::raise(SIGSEGV), "");
    ORVEL_CHECK_DEATH(returns(), "");
    ORVEL_CHECK_DEATH(throws(), "");
    ORVEL_CHECK_DEATH(quit(0), "bye");
    // The child does abort, but it wrote "fatal: null input", which has no "empty " followed by
    // lower-case letters.
    ORVEL_CHECK_DEATH(fail_loudly("null input"), "empty [a-z]+");
    ORVEL_WARN_DEATH(returns(), "");
}

void exits() {
    ORVEL_CHECK_EXIT(quit(3), orvel::exited_with(3), "bye");
    ORVEL_CHECK_EXIT(fail_loudly("x"), orvel::killed_by(SIGABRT), "fatal: x");
    // The child exits with 2 where 3 is wanted; in the next check it dies by SIGABRT, so it has no
    // exit status to compare.
    ORVEL_CHECK_EXIT(quit(2), orvel::exited_with(3), "");
    ORVEL_CHECK_EXIT(fail_loudly("x"), orvel::exited_with(3), "");
    ORVEL_CHECK_EXIT(returns(), orvel::exited_with(0), "");
}

void require_death_ends_the_case() {
    // The statement returns, so the requirement fails and ends the case; the error after it would
    // show in the report if the case went on.
    ORVEL_REQUIRE_DEATH(returns(), "");
    ORVEL_ERROR("not reached");
}

void the_parent_goes_on() {
    int counter = 0;
    // The assignment runs in the child's copy of memory, so the parent still reads 0 afterwards.
    ORVEL_CHECK_DEATH({ counter = 5; std::abort(); }, "");
    ORVEL_CHECK_EQUAL(counter, 0) << "the child's changes stay in the child";
}

void a_child_that_hangs_ends_with_the_case() { ORVEL_CHECK_DEATH(hang(), ""); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const suite = tools_program::make_suite(
        "death", {
                     {"deaths", deaths},
                     {"exits", exits},
                     {"require_death_ends_the_case", require_death_ends_the_case},
                     {"the_parent_goes_on", the_parent_goes_on},
                 });
    // Added apart from the list, whose entries hold just a name and a function: this case also
    // needs a time limit, the last argument.
    suite->add(new test_case("a_child_that_hangs_ends_with_the_case", a_child_that_hangs_ends_with_the_case), 0, 1);
    return suite;
}
