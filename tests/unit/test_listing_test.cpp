// The listings of --list_content: the paths of the selected cases, escaped so that each selects its
// case again.
#include <orvel/test/test_listing.hpp>
#include <orvel/test/test_selection.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace orvel::unit_test;
using test_support::make_case;
using test_support::make_suite;

TEST(TestListing, PathsEscapeSuiteNamesAsCaseNames) {
    test_case* const c = make_case("c");
    test_case* const v = make_case("!v");
    test_case* const plain = make_case("plain");
    test_suite* const root =
        make_suite("root", {make_suite("a,b", {c}), make_suite("s/t", {make_suite("u*", {v})}), plain});
    std::ostringstream listing;
    list_test_paths(listing, *root);
    EXPECT_EQ(listing.str(), "a\\,b/c\ns\\/t/u\\*/\\!v\nplain\n");

    std::istringstream lines(listing.str());
    std::vector<test_case const*> const cases = {c, v, plain};
    for (test_case const* listed : cases) {
        std::string path;
        ASSERT_TRUE(std::getline(lines, path));
        SCOPED_TRACE(path);
        select_test_units(*root, path);
        for (test_case const* other : cases)
            EXPECT_EQ(other->selected, other == listed) << other->unit_name;
    }
}
