// A failing comparison in ORVEL_CHECK: bench/run looks for the operands' values in its failure text
// to learn whether the library decomposes conditions.
#define ORVEL_TEST_DECOMPOSE
#include "bench_support.hpp"

#include <orvel/test.hpp>

int test_main(int, char**) {
    long const a = bench::opaque(1);
    ORVEL_CHECK(a + 1 == 3);
    return 0;
}
