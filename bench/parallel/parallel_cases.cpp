// A flat tree of test cases in suites of 100: PARALLEL_CASES of them (10^4 by default), each
// doing PARALLEL_WORK_MS milliseconds of processor work (none by default).
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdlib>
#include <string>

#include <time.h>

namespace {

long environment_number(char const* name, long fallback) {
    char const* const text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

long work_ms = 0;
long volatile sink = 0;

long thread_time_ns() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

// Spins on the processor for work_ms milliseconds of the thread's processor time.
void busy_case() {
    if (work_ms == 0)
        return;
    long const end = thread_time_ns() + work_ms * 1000000L;
    while (thread_time_ns() < end)
        for (int i = 0; i < 1000; ++i)
            sink = sink + i;
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using orvel::unit_test::test_case;
    using orvel::unit_test::test_suite;
#ifdef PARALLEL_FIXED_COUNT
    long const cases = PARALLEL_FIXED_COUNT;
#else
    long const cases = environment_number("PARALLEL_CASES", 10000);
#endif
    work_ms = environment_number("PARALLEL_WORK_MS", 0);
    auto* master = new test_suite("parallel");
    for (long first = 0; first < cases; first += 100) {
        auto* suite = new test_suite("group_" + std::to_string(first / 100));
        for (long c = first; c < cases && c < first + 100; ++c)
            suite->add(new test_case("case_" + std::to_string(c), &busy_case));
        master->add(suite);
    }
    return master;
}
