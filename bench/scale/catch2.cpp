// Trivial test cases (10^4 by default), registered at run time with names that nest them in groups
// of 100, ten groups to a group.
#include "bench_support.hpp"

#define CATCH_CONFIG_RUNNER
#include <catch2/catch.hpp>

#include <string>

namespace {

void trivial_case() {}

} // namespace

int main(int argc, char** argv) {
    long const cases = bench::count(10000);
    for (long outer = 0; outer < cases / 1000; ++outer)
        for (long inner = 0; inner < 10; ++inner)
            for (long c = 0; c < 100; ++c) {
                std::string const name = "outer_" + std::to_string(outer) + "/inner_" +
                                         std::to_string(inner) + "/case_" + std::to_string(c);
                REGISTER_TEST_CASE(trivial_case, name);
            }
    return Catch::Session().run(argc, argv);
}
