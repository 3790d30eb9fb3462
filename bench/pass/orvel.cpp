// 10^7 passing equality checks of two long values in one test body; built a second time with
// BENCH_MESSAGE, each check with a message appended (which a passing check never builds).
#include "bench_support.hpp"

#include <orvel/test.hpp>

#ifdef BENCH_MESSAGE
#define BENCH_APPENDED << "text" << i
#else
#define BENCH_APPENDED
#endif

int test_main(int, char**) {
    long const n = bench::count(10000000);
    long const zero = bench::opaque(0);
    for (long i = 0; i < n; ++i)
        ORVEL_CHECK_EQUAL(i + zero, i) BENCH_APPENDED;
    return 0;
}
