// A test tree of trivial test cases (10^4 by default) in nested suites, built through the framework:
// groups of 100 cases in suites, ten of those in each suite below the master suite.
#include "bench_support.hpp"

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <string>

namespace {

void trivial_case() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using orvel::unit_test::test_case;
    using orvel::unit_test::test_suite;
    long const cases = bench::count(10000);
    auto* master = new test_suite("scale");
    for (long outer = 0; outer < cases / 1000; ++outer) {
        auto* outer_suite = new test_suite("outer_" + std::to_string(outer));
        for (long inner = 0; inner < 10; ++inner) {
            auto* inner_suite = new test_suite("inner_" + std::to_string(inner));
            for (long c = 0; c < 100; ++c)
                inner_suite->add(new test_case("case_" + std::to_string(c), &trivial_case));
            outer_suite->add(inner_suite);
        }
        master->add(outer_suite);
    }
    return master;
}
