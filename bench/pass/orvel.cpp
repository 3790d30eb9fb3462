// 10^7 passing equality checks of two long values in one test body.
#include "bench_support.hpp"

#include <orvel/test.hpp>

int test_main(int, char**) {
    long const n = bench::count(10000000);
    long const zero = bench::opaque(0);
    for (long i = 0; i < n; ++i)
        ORVEL_CHECK_EQUAL(i + zero, i);
    return 0;
}
