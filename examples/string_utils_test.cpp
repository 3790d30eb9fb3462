// Tests of the string utilities, written as a test program: the library supplies main and runs
// test_main; every check is counted, and failures are logged with the values involved.
#include "string_utils.hpp"

#include <orvel/test.hpp>

#include <string>
#include <vector>

namespace {

bool has_no_outer_blanks(std::string const& text) {
    return text.empty() || (!string_utils::is_blank(text.front()) && !string_utils::is_blank(text.back()));
}

void test_trim() {
    ORVEL_CHECK_EQUAL(string_utils::trim("  padded  "), "padded");
    ORVEL_CHECK_EQUAL(string_utils::trim("\tinner  blanks stay\n"), "inner  blanks stay");
    ORVEL_CHECK_EQUAL(string_utils::trim("   "), "");
    ORVEL_CHECK(string_utils::trim("").empty());
    for (char const* text : {"a", " a", "a ", " \t a b \r\n"})
        ORVEL_CHECK_PREDICATE(has_no_outer_blanks, string_utils::trim(text));
}

void test_split() {
    std::vector<std::string> const pieces = string_utils::split("a,b,,c", ',');
    // The checks below index the pieces, so a wrong count ends the test here.
    ORVEL_REQUIRE_EQUAL(pieces.size(), 4u);
    ORVEL_CHECK_EQUAL(pieces[0], "a");
    ORVEL_CHECK_EQUAL(pieces[2], "");

    std::vector<std::string> const expected{"", "x", ""};
    std::vector<std::string> const edges = string_utils::split(",x,", ',');
    ORVEL_CHECK_EQUAL_COLLECTIONS(edges.begin(), edges.end(), expected.begin(), expected.end());
    ORVEL_CHECK_EQUAL(string_utils::split("", ',').size(), 1u);
}

void test_join() {
    ORVEL_CHECK_EQUAL(string_utils::join({"a", "b", "c"}, ", "), "a, b, c");
    ORVEL_CHECK_EQUAL(string_utils::join({}, ", "), "");
    ORVEL_CHECK_EQUAL(string_utils::join({"alone"}, "-"), "alone");
}

void test_round_trip() {
    for (std::string const text : {"a;b;c", ";", "", "no separator"}) {
        ORVEL_CHECKPOINT("round trip of \"" << text << '"');
        ORVEL_CHECK_EQUAL(string_utils::join(string_utils::split(text, ';'), ";"), text);
    }
}

} // namespace

int test_main(int, char**) {
    test_trim();
    test_split();
    test_join();
    test_round_trip();
    return 0;
}
