// Failing equality checks of two long values in one test body (10^5 by default), each one logged.
#include "bench_support.hpp"

#include <catch2/catch.hpp>

TEST_CASE("fail") {
    long const n = bench::count(100000);
    long const one = bench::opaque(1);
    for (long i = 0; i < n; ++i)
        CHECK(i + one == i);
}
