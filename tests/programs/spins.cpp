// A test program whose test_main spins for ten seconds of wall-clock time before it passes, for
// the time limit given to every test case.
#include <orvel/test.hpp>

#include <chrono>

int test_main(int, char**) {
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
    }
    return 0;
}
