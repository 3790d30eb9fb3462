// Self-registered cases and suites turned into a test tree: structure, names and decorators.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/runtime_options.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tree below is what this file registers; the tests build it once into a suite of their own.
struct numbers {
    // Read by the body of sees_fixture, which throws on a different value and so shows that the
    // fixture was constructed for the case.
    int value = 7;
};

// A fixture only a derived class can make, as a case's class is.
class guarded {
protected:
    guarded() = default;
    // Protected like the constructor, so the body of protected_fixture can name it just because
    // the case's class derives from this one.
    int limit = 3;
};

// Where some units are declared, for the declarations' test.
constexpr std::size_t top_first_line = __LINE__ + 5;
constexpr std::size_t outer_line = __LINE__ + 6;

} // namespace

ORVEL_TEST_CASE(top_first) {}

ORVEL_TEST_SUITE(outer, orvel::unit_test::timeout(4), orvel::unit_test::label("slow"))
ORVEL_TEST_CASE(inherits_limit) {}
// Its own limit of 9 takes the place of the suite's 4, and its 2 expected failures go into the
// suite's total.
ORVEL_TEST_CASE(own_limit, orvel::unit_test::timeout(9), orvel::unit_test::expected_failures(2)) {}
ORVEL_TEST_SUITE(inner)
ORVEL_TEST_CASE(deep, orvel::unit_test::expected_failures(1)) {}
ORVEL_TEST_SUITE_END()
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(top_between, orvel::unit_test::disabled(), orvel::unit_test::label("a"),
                orvel::unit_test::label("b")) {}

// The offset of 2 skips the line that reopens the suite and gives the line of the case after it.
// Keep the three lines together, or change the offset with them.
static constexpr std::size_t reopened_line = __LINE__ + 2;
ORVEL_TEST_SUITE(outer)
ORVEL_TEST_CASE(reopened, orvel::unit_test::depends_on("outer/inner/deep")) {}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE_FIXTURE(fixtured, numbers)
ORVEL_TEST_CASE(sees_fixture) {
    // The member is used without an object, as the suite's fixture is a base of the case's class.
    // A throw makes the case fail, which BodiesRunWithTheirFixtureAndSample would report.
    if (value != 7)
        throw 1;
}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE_FIXTURE(protected_fixture, guarded) {
    if (limit != 3)
        throw 1;
}

// The last type has a comma inside its angle brackets, and the preprocessor splits macro arguments
// there. The list must still come out as three types, hence three cases.
ORVEL_TEST_CASE_TEMPLATE(typed, T, int, std::string, std::vector<std::pair<int, std::string>>) {}

// Makes one case per sample, named by position and not by value: sampled[0] gets 5 and sampled[2]
// gets 7. A body that saw a zero instead of its sample would throw.
ORVEL_TEST_CASE_DATA(sampled, sample, {5, 6, 7}, orvel::unit_test::label("data")) {
    if (sample < 5)
        throw 1;
}

namespace {

using namespace orvel::unit_test;

// The units below root by path, built once for all tests of this file.
std::map<std::string, test_unit const*> const& built_units() {
    static std::map<std::string, test_unit const*> const units = [] {
        // Not deleted here, because the map keeps pointers to the units of this tree for as long
        // as the tests run.
        test_suite* const root = new test_suite("root");
        ut_detail::build_registered_units(*root);
        std::map<std::string, test_unit const*> by_path;
        // A stack of ids still to visit, starting with the root. Suites push their children, so
        // nested units are reached without recursion; the order of visits doesn't matter, as the
        // map sorts by path.
        std::vector<unit_id> pending{root->identifier};
        while (!pending.empty()) {
            test_unit const& tu = framework::get<test_unit>(pending.back());
            pending.pop_back();
            // The root's own name is not part of a path: the root is found under the empty path,
            // and a nested case under one such as "outer/inner/deep".
            by_path[tu.full_path()] = &tu;
            if (tu.unit_type == unit_type_suite)
                for (unit_id id : static_cast<test_suite const&>(tu).children)
                    pending.push_back(id);
        }
        return by_path;
    }();
    return units;
}

// Throws on an unknown path, so a misspelt one ends the test with the path in the message instead
// of reading past the map's end.
test_unit const& unit(std::string const& path) {
    auto const found = built_units().find(path);
    if (found == built_units().end())
        throw std::logic_error("no unit " + path);
    return *found->second;
}

std::vector<std::string> member_names(std::string const& path) {
    std::vector<std::string> names;
    for (unit_id id : static_cast<test_suite const&>(unit(path)).children)
        names.push_back(framework::get<test_unit>(id).unit_name);
    return names;
}

// The suite outer is opened twice but appears once, at its first place, and the case from the
// second opening comes last among its members. The template and data cases stand where their
// single declaration does, in the order of their types or samples.
TEST(Registration, UnitsKeepTheWrittenOrderAndReopenedSuitesMerge) {
    EXPECT_EQ(member_names(""),
              (std::vector<std::string>{"top_first", "outer", "top_between", "fixtured", "protected_fixture",
                                        "typed<int>", "typed<std::string>",
                                        "typed<std::vector<std::pair<int, std::string >, "
                                        "std::allocator<std::pair<int, std::string > > >>",
                                        "sampled[0]", "sampled[1]", "sampled[2]"}));
    EXPECT_EQ(member_names("outer"),
              (std::vector<std::string>{"inherits_limit", "own_limit", "inner", "reopened"}));
    EXPECT_EQ(member_names("outer/inner"), (std::vector<std::string>{"deep"}));
}

TEST(Registration, DecoratorsSetTheUnitsFields) {
    // The limit of 4 reaches inherits_limit directly and deep through inner, which sets none. A
    // unit with no limit of its own or from a suite around it has 0.
    EXPECT_EQ(unit("outer").time_limit, 4u);
    EXPECT_EQ(unit("outer").labels, (std::vector<std::string>{"slow"}));
    EXPECT_EQ(unit("outer/inherits_limit").time_limit, 4u);
    EXPECT_EQ(unit("outer/own_limit").time_limit, 9u);
    EXPECT_EQ(unit("outer/inner/deep").time_limit, 4u);
    EXPECT_EQ(unit("top_first").time_limit, 0u);
    EXPECT_EQ(unit("outer/own_limit").expected_failures, 2u);
    // A suite expects what its members expect, added once they are complete.
    EXPECT_EQ(unit("outer").expected_failures, 3u);
    EXPECT_TRUE(unit("top_between").disabled);
    EXPECT_EQ(unit("top_between").labels, (std::vector<std::string>{"a", "b"}));
    // The path given to depends_on has been resolved to the id of the unit it names.
    EXPECT_EQ(unit("outer/reopened").prerequisites,
              (std::list<unit_id>{unit("outer/inner/deep").identifier}));
    EXPECT_EQ(unit("sampled[1]").labels, (std::vector<std::string>{"data"}));
}

// A reopened suite keeps the place of its first opening; a unit made by the program has none.
TEST(Registration, DeclarationsGiveTheFileAndLineOfEachRegisteredUnit) {
    struct expected_place {
        char const* path;
        std::size_t line;
    };
    // The case reopened has the line of its own declaration, unlike its suite, which keeps the
    // line of the first opening.
    for (expected_place const& e : {expected_place{"top_first", top_first_line},
                                    {"outer", outer_line},
                                    {"outer/reopened", reopened_line}}) {
        char const* file = nullptr;
        std::size_t line = 0;
        ASSERT_TRUE(ut_detail::declaration_of(unit(e.path).identifier, file, line)) << e.path;
        EXPECT_STREQ(file, __FILE__) << e.path;
        EXPECT_EQ(line, e.line) << e.path;
    }
    char const* file = nullptr;
    std::size_t line = 0;
    test_case const made_here("made here", callback0<ut_detail::unused>([] {}));
    EXPECT_FALSE(ut_detail::declaration_of(made_here.identifier, file, line));
}

TEST(Registration, BodiesRunWithTheirFixtureAndSample) {
    test_support::init_parameters({"--random=0"});
    // Observers are shared by the whole program, so the test starts from none, adds the collector
    // that it reads its results from, and removes it again at the end.
    framework::reset_observers();
    framework::register_observer(results_collector);
    for (char const* path :
         {"fixtured/sees_fixture", "protected_fixture", "sampled[0]", "sampled[2]", "typed<int>"}) {
        test_unit const& tc = unit(path);
        // Runs the single unit, not the tree. A body that finds a wrong fixture value or sample
        // throws, and its results then don't count as passed.
        framework::run(&tc, false);
        EXPECT_TRUE(results_collector.results(tc.identifier).passed()) << path;
    }
    framework::reset_observers();
}

TEST(Registration, TypeNamesAreReadable) {
    struct type_case {
        char const* mangled;
        std::string readable;
    };
    // std::string is shortened to its usual name wherever it occurs, while the map's default
    // comparator and allocator stay written out. The blanks before closing brackets are part of
    // the expected text.
    std::vector<type_case> const cases = {
        {typeid(int).name(), "int"},
        {typeid(std::string).name(), "std::string"},
        {typeid(std::wstring).name(), "std::wstring"},
        {typeid(std::map<std::string, int>).name(), "std::map<std::string, int, std::less<std::string >, "
                                                    "std::allocator<std::pair<std::string const, int> > >"},
        {typeid(numbers).name(), "(anonymous namespace)::numbers"},
    };
    for (type_case const& c : cases)
        EXPECT_EQ(ut_detail::readable_type_name(c.mangled), c.readable);
}

} // namespace
