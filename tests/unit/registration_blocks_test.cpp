// Enough self-registered cases to fill more than one of the registry's blocks, with a suite and a
// template case among them: the tree keeps the written order across the blocks, and every case
// keeps the file and line of its own declaration.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Counts body runs: the cases made by TEN_CASES add one each, and so does the quoted case, while
// the template cases have empty bodies and leave it alone. A test sets it back to zero before
// calling bodies, so that it counts just its own calls.
int s_ran = 0;

// Where the rows of cases below are declared.
constexpr std::size_t first_line = __LINE__ + 31;
constexpr std::size_t inner_line = __LINE__ + 33;
constexpr std::size_t typed_line = __LINE__ + 35;

} // namespace

// Each ends with a declaration, so that a use ends with a semicolon.
#define TEN_CASES(prefix)                                                                                    \
    ORVEL_TEST_CASE(prefix##0) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##1) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##2) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##3) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##4) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##5) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##6) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##7) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##8) { ++s_ran; }                                                                  \
    ORVEL_TEST_CASE(prefix##9) { ++s_ran; }                                                                  \
    static_assert(true, "")
#define HUNDRED_CASES(prefix)                                                                                \
    TEN_CASES(prefix##0);                                                                                    \
    TEN_CASES(prefix##1);                                                                                    \
    TEN_CASES(prefix##2);                                                                                    \
    TEN_CASES(prefix##3);                                                                                    \
    TEN_CASES(prefix##4);                                                                                    \
    TEN_CASES(prefix##5);                                                                                    \
    TEN_CASES(prefix##6);                                                                                    \
    TEN_CASES(prefix##7);                                                                                    \
    TEN_CASES(prefix##8);                                                                                    \
    TEN_CASES(prefix##9)

HUNDRED_CASES(first_);

ORVEL_TEST_SUITE(middle)
HUNDRED_CASES(inner_);
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE_TEMPLATE(typed, T, int, long) {}

// Named by a string literal instead of an identifier, so the name can hold a blank and quotes. The
// tests look it up by exactly this text, without added escapes.
ORVEL_TEST_CASE("quoted \"name\"") { ++s_ran; }

namespace {

using namespace orvel::unit_test;

// The first call builds the tree and later calls return the same one, so a change made by one test
// would show in the others. The suite is made with new and not deleted here, which keeps the
// references that member() hands out usable from test to test.
test_suite& built_root() {
    static test_suite* const root = [] {
        test_suite* const made = new test_suite("root");
        ut_detail::build_registered_units(*made);
        return made;
    }();
    return *root;
}

// Lists direct members in the order of the suite's child ids. A nested suite counts as one name,
// so the hundred inner_ cases show up in the list of middle and not in that of the root.
std::vector<std::string> member_names(test_suite const& suite) {
    std::vector<std::string> names;
    for (unit_id const id : suite.children)
        names.push_back(framework::get<test_unit>(id).unit_name);
    return names;
}

// Gives the names that HUNDRED_CASES makes from a prefix. The macros paste a tens digit and then a
// units digit, so numbers below ten need a leading zero: 7 gives "first_07" and 42 gives
// "first_42".
std::vector<std::string> numbered(std::string const& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

// Searches direct members, so a case inside middle has to be asked for with middle as the suite.
// An unknown name throws, since there is no unit to which a reference could be returned.
test_unit const& member(test_suite const& suite, std::string const& name) {
    for (unit_id const id : suite.children)
        if (framework::get<test_unit>(id).unit_name == name)
            return framework::get<test_unit>(id);
    throw std::logic_error("no member " + name);
}

// The root should have 204 members: 100 first_ cases, the suite, two template cases, the quoted
// case and 100 late_ cases. The late_ cases stand below this test in the file but are still in the
// tree, which is built when a test first asks for it.
TEST(RegistrationBlocks, UnitsKeepTheWrittenOrderAcrossBlocks) {
    std::vector<std::string> expected = numbered("first_");
    for (char const* name : {"middle", "typed<int>", "typed<long>", "quoted \"name\""})
        expected.push_back(name);
    std::vector<std::string> const late = numbered("late_");
    expected.insert(expected.end(), late.begin(), late.end());
    EXPECT_EQ(member_names(built_root()), expected);
    EXPECT_EQ(member_names(static_cast<test_suite const&>(member(built_root(), "middle"))),
              numbered("inner_"));
}

TEST(RegistrationBlocks, EachCaseKeepsItsOwnDeclarationAndBody) {
    test_suite const& middle = static_cast<test_suite const&>(member(built_root(), "middle"));
    struct expected_place {
        test_unit const& unit;
        char const* file;
        std::size_t line;
    };
    // A macro's whole expansion has the line of its use, so first_00 and first_99 share one line.
    // The line constants are offsets from their own lines: adding a line between a constant and
    // the use it points to means changing the offset.
    for (expected_place const& e : {expected_place{member(built_root(), "first_00"), __FILE__, first_line},
                                    {member(built_root(), "first_99"), __FILE__, first_line},
                                    {member(middle, "inner_42"), __FILE__, inner_line},
                                    {member(built_root(), "typed<long>"), __FILE__, typed_line},
                                    {member(built_root(), "late_00"), "elsewhere.cpp", 9000},
                                    {member(built_root(), "late_99"), "elsewhere.cpp", 9000}}) {
        char const* file = nullptr;
        std::size_t line = 0;
        // Ends the test on failure, because file would still be null and the comparisons below
        // would have nothing to compare.
        ASSERT_TRUE(ut_detail::declaration_of(e.unit.identifier, file, line)) << e.unit.unit_name;
        EXPECT_STREQ(file, e.file) << e.unit.unit_name;
        EXPECT_EQ(line, e.line) << e.unit.unit_name;
    }
    // Calls the bodies directly, without a framework run: one from each hundred plus the quoted
    // case, so the count must be 4.
    s_ran = 0;
    for (test_unit const* tu : {&member(built_root(), "first_00"), &member(middle, "inner_99"),
                                &member(built_root(), "quoted \"name\""), &member(built_root(), "late_99")})
        static_cast<test_case const*>(tu)->body();
    EXPECT_EQ(s_ran, 4);
}

} // namespace

// Cases declared in another file, as a header of cases included here would be.
#line 9000 "elsewhere.cpp"
HUNDRED_CASES(late_);
