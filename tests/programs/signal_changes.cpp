// A first case changes the process's signal state the way code under test may (blocks signals,
// installs a SIGSEGV handler of its own, or puts SIGSEGV back to its default action); the cases
// after it must still be guarded: a time limit ends a loop, and a null-pointer write is reported.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace {

void blocks_signals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

void leave_quietly(int) { _exit(3); }

void installs_own_segv_handler() {
    struct sigaction own = {};
    own.sa_handler = leave_quietly;
    sigemptyset(&own.sa_mask);
    sigaction(SIGSEGV, &own, nullptr);
}

void resets_segv_to_default() { std::signal(SIGSEGV, SIG_DFL); }

// Stops by itself after three seconds, so that a lost time limit shows as a pass instead of a hang.
void loops_past_limit() {
    auto const start = std::chrono::steady_clock::now();
    unsigned long volatile spins = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        spins = spins + 1;
}

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void writes_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    void (*disturbance)() = blocks_signals;
    char const* name = "blocks_signals";
    if (argc > 1 && std::strcmp(argv[1], "own_segv_handler") == 0) {
        disturbance = installs_own_segv_handler;
        name = "installs_own_segv_handler";
    } else if (argc > 1 && std::strcmp(argv[1], "default_segv") == 0) {
        disturbance = resets_segv_to_default;
        name = "resets_segv_to_default";
    }
    test_suite* const master = new test_suite("Signal changes");
    master->add(new test_case(name, disturbance));
    master->add(new test_case("loops_past_limit", loops_past_limit), 0, 1);
    master->add(new test_case("writes_through_null", writes_through_null));
    return master;
}
