// 10^7 passing equality checks of two long values in one test body.
#include "bench_support.hpp"

#include <catch2/catch.hpp>

TEST_CASE("pass") {
    long const n = bench::count(10000000);
    long const zero = bench::opaque(0);
    for (long i = 0; i < n; ++i)
        CHECK(i + zero == i);
}
