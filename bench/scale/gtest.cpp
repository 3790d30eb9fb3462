// Trivial test cases (10^4 by default), registered at run time in groups of 100 per test suite.
#include "bench_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class trivial_test : public testing::Test {
public:
    void TestBody() override {}
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    long const cases = bench::count(10000);
    // Whole thousands only: 10000 gives 10 outer rounds of 10 suites with 100 cases each, while
    // 2500 would register 2000.
    for (long outer = 0; outer < cases / 1000; ++outer)
        for (long inner = 0; inner < 10; ++inner) {
            std::string const suite = "outer_" + std::to_string(outer) + "_inner_" + std::to_string(inner);
            for (long c = 0; c < 100; ++c)
                testing::RegisterTest(suite.c_str(), ("case_" + std::to_string(c)).c_str(), nullptr, nullptr,
                                      __FILE__, __LINE__,
                                      []() -> testing::Test* { return new trivial_test; });
        }
    // Must follow the registrations, as GoogleTest accepts no new tests once the run has begun. It
    // deletes each trivial_test that the factory returns.
    return RUN_ALL_TESTS();
}
