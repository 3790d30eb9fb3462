// The workload of every program: a number of death checks, timed together on the monotonic
// clock; the program prints the time per check in microseconds on the standard error.
#ifndef ORVEL_TEST_BENCH_DEATH_TIMING_HPP
#define ORVEL_TEST_BENCH_DEATH_TIMING_HPP

#include <chrono>
#include <cstdio>

namespace death_bench {

int const checks = 500;

template <typename F>
void time_checks(char const* what, F check) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < checks; ++i)
        check();
    std::chrono::duration<double, std::micro> const took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%s %.1f\n", what, took.count() / checks);
}

} // namespace death_bench

#endif
