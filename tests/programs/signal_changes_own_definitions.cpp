// A program with a definition of its own of sigaction, as a test of signal code may have (a mock
// that counts its calls, forwarding them to the C library): the library reaches it only for what
// it does itself, never with a signal number that does not exist. And a handler set with signal()
// for a signal that siginterrupt() made interrupting ends a blocked read() with EINTR, as the C
// library's signal() promises, in every build mode.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

extern "C" int __sigaction(int, struct sigaction const*, struct sigaction*) noexcept;

namespace {

std::atomic<int> s_made_up_signals(0);

} // namespace

extern "C" int sigaction(int sig, struct sigaction const* act, struct sigaction* old) noexcept {
    if (sig < 1 || sig >= NSIG)
        ++s_made_up_signals;
    return __sigaction(sig, act, old);
}

namespace {

void never_called_with_a_made_up_signal() { ORVEL_CHECK_EQUAL(s_made_up_signals.load(), 0); }

void note_signal(int) {}

// Another thread sends SIGUSR1 every 50 ms until the read has returned (a signal that comes before
// the read began is handled and the next one interrupts it), and after two seconds writes the byte
// the read waits for: a read that restarts after each signal ends with that byte.
void siginterrupt_ends_a_read() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    siginterrupt(SIGUSR1, 1);
#pragma GCC diagnostic pop
    signal(SIGUSR1, note_signal);
    int ends[2];
    ORVEL_REQUIRE_EQUAL(pipe(ends), 0);
    std::atomic<bool> returned(false);
    pthread_t const reader = pthread_self();
    std::thread sender([&] {
        auto const start = std::chrono::steady_clock::now();
        while (!returned && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        char const byte = 'x';
        ORVEL_CHECK_EQUAL(write(ends[1], &byte, 1), 1);
    });
    char byte = 0;
    ssize_t const result = read(ends[0], &byte, 1);
    int const error = errno;
    returned = true;
    sender.join();
    signal(SIGUSR1, SIG_DFL);
    close(ends[0]);
    close(ends[1]);
    ORVEL_CHECK_EQUAL(result, -1);
    ORVEL_CHECK_EQUAL(error, EINTR);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Own definitions");
    master->add(new test_case("never_called_with_a_made_up_signal", never_called_with_a_made_up_signal));
    master->add(new test_case("siginterrupt_ends_a_read", siginterrupt_ends_a_read));
    return master;
}
