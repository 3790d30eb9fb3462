// A program whose serial run and run in worker processes must log and report the same: suites, a
// suite fixture, failures, expected failures, prerequisites (one failing), context lines, output
// the cases write, and cases that end their process in the ways a worker can die. Which of the
// dying cases are present is chosen by the selection.
#include <orvel/test.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <signal.h>
#include <unistd.h>

namespace {
struct counter {
    counter() { std::cout << "fixture set up\n"; }
    ~counter() { std::cout << "fixture torn down\n"; }
    int value = 41;
};

// The fault under test: g++'s undefined-behaviour sanitizer lets it reach the processor.
__attribute__((no_sanitize("null"))) void write_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}
} // namespace

ORVEL_TEST_SUITE(plain)
ORVEL_TEST_CASE(passes) { ORVEL_CHECK(1 + 1 == 2); }
ORVEL_TEST_CASE(fails) {
    std::cout << "before the failure" << std::endl;
    ORVEL_CHECK_EQUAL(2 + 2, 5);
    std::cerr << "on the error stream\n";
    std::printf("from printf\n");
}
ORVEL_TEST_CASE(known_bug, orvel::unit_test::expected_failures(1)) { ORVEL_CHECK(false); }
ORVEL_TEST_CASE(with_context) {
    for (int row = 0; row < 2; ++row) {
        ORVEL_CONTEXT("row " << row);
        ORVEL_CHECK_MESSAGE(row == 0, "row " << row << " is wrong");
    }
}
ORVEL_TEST_CASE(throws) { throw std::runtime_error("out of the body"); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE_FIXTURE(fixed, counter)
ORVEL_TEST_CASE(reads) { ORVEL_CHECK_EQUAL(value, 41); }
ORVEL_TEST_CASE(writes) {
    ++value;
    ORVEL_CHECK_EQUAL(value, 43);
}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE(ordered)
ORVEL_TEST_CASE(first) { ORVEL_MESSAGE("the first runs"); }
ORVEL_TEST_CASE(second, orvel::unit_test::depends_on("ordered/first")) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(broken) { ORVEL_REQUIRE(false); }
ORVEL_TEST_CASE(after_broken, orvel::unit_test::depends_on("ordered/broken")) { ORVEL_CHECK(true); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE(dying)
ORVEL_TEST_CASE(null_write) {
    std::cout << "about to write through a null pointer" << std::endl;
    write_through_null();
}
ORVEL_TEST_CASE(calls_exit) {
    std::cout << "about to exit" << std::endl;
    std::exit(0);
}
ORVEL_TEST_CASE(double_free) {
    int* volatile p = new int(1);
    delete p;
    delete p;
}
ORVEL_TEST_CASE(killed) { ::kill(::getpid(), SIGKILL); }
ORVEL_TEST_CASE(hangs_blocked, orvel::unit_test::timeout(1)) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    for (;;)
        ::pause();
}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(last) { ORVEL_CHECK(true); }
