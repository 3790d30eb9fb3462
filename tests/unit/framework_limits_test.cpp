#include <orvel/test/framework.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The framework refers to the tree hook; this test builds its units itself.
orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;

// Uses up every suite identifier, so it has a process of its own (a repeated run in the same
// process finds them used up at once).
TEST(FrameworkLimits, SuiteIdentifiersEndAtFEFF) {
    unit_id last = 0xFEFF;
    std::string refusal;
    for (unsigned long attempt = 0; attempt < 0x10000 && refusal.empty(); ++attempt) {
        try {
            last = (new test_suite("filler"))->identifier;
        } catch (std::logic_error const& ex) {
            refusal = ex.what();
        }
    }
    EXPECT_EQ(refusal, "Too many test suites");
    EXPECT_EQ(last, 0xFEFFu);
    EXPECT_EQ(framework::get<test_suite>(0xFEFF).unit_name, "filler");
    EXPECT_THROW(framework::get<test_unit>(0xFF00), std::logic_error);
    // Refusing suites leaves test cases unaffected.
    test_case* const tc = new test_case("still possible", callback0<ut_detail::unused>([] {}));
    EXPECT_TRUE(is_test_case_id(tc->identifier));
    EXPECT_THROW(new test_suite("one more"), std::logic_error);
}

} // namespace
