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

// Names become JSON strings with quotes, backslashes and control characters escaped; a label that a
// suite and its case both carry is listed once; a case in a disabled suite is disabled; a case made
// without a registration macro has no file and line.
TEST(TestListing, JsonEscapesNamesAndInheritsFromSuites) {
    test_case* const odd = make_case("say \"hi\"\\\t\x01");
    odd->labels = {"net", "fast"};
    test_suite* const off = make_suite("off", {make_case("inner")});
    off->disabled = true;
    test_suite* const net = make_suite("net", {odd, off});
    net->labels = {"net"};
    test_suite* const root = make_suite("root \"r\"", {net});
    std::ostringstream listing;
    list_test_json(listing, *root, 9);
    std::string const text = listing.str();
    EXPECT_EQ(text.rfind("{\n  \"program\": \"root \\\"r\\\"\",\n  \"cases\": [\n", 0), 0u) << text;
    EXPECT_NE(text.find("\"name\": \"say \\\"hi\\\"\\\\\\t\\u0001\", \"file\": null, \"line\": null, "
                        "\"labels\": [\"net\", \"fast\"], \"time_limit\": 9, \"expected_failures\": 0, "
                        "\"disabled\": false}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("{\"path\": \"net/off/inner\", \"name\": \"inner\", \"file\": null, \"line\": null, "
                        "\"labels\": [\"net\"], \"time_limit\": 9, \"expected_failures\": 0, \"disabled\": "
                        "true}\n  ]\n}\n"),
              std::string::npos)
        << text;
}

TEST(TestListing, JsonOfATreeWithoutCasesHasAnEmptyArray) {
    std::ostringstream listing;
    list_test_json(listing, *make_suite("empty", {}), 0);
    EXPECT_EQ(listing.str(), "{\n  \"program\": \"empty\",\n  \"cases\": []\n}\n");
}
