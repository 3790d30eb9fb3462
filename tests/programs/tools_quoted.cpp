// Strings inside containers, pairs, tuples and optionals print quoted, with escapes for control
// characters; two strings compared by ORVEL_CHECK_EQUAL print as they are.
#include "tools_program.hpp"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

void an_empty_string_and_a_blank() {
    std::vector<std::string> const fields = {"", "x"};
    // The parentheses keep the comma inside the braces from splitting the macro's argument in two.
    ORVEL_CHECK_EQUAL(fields, (std::vector<std::string>{" ", "x"}));
    std::vector<std::string> const blanks = {" ", "x", "  "};
    // The ranges differ in length as well, two elements against three, besides their first
    // elements.
    ORVEL_CHECK_EQUAL_COLLECTIONS(fields.begin(), fields.end(), blanks.begin(), blanks.end());
}

void control_characters_are_escaped() {
    // Holds a tab, a bell, double quotes and one backslash, each of which would be unclear or
    // ambiguous in a quoted string if printed raw.
    std::vector<std::string> const lines = {"tab\there", "bell\a", "quote \" and \\"};
    ORVEL_CHECK_EQUAL(lines, (std::vector<std::string>{"tab here", "bell", "quote"}));
}

void pairs_tuples_optionals_and_maps() {
    std::map<std::string, char const*> const names = {{"", "empty"}, {"one", nullptr}};
    // The map has two entries, so the check fails, as it must for the streamed message to be
    // evaluated and the map printed, null value included.
    ORVEL_CHECK_EQUAL(names.size(), 3u) << "names: " << names;
    // The tuples differ only in a newline against a blank, which an unescaped print would show as
    // a broken line.
    ORVEL_CHECK_EQUAL(std::make_tuple(1, std::string("a\nb")), std::make_tuple(1, std::string("a b")));
    ORVEL_CHECK_EQUAL(std::optional<std::string>(" "), std::optional<std::string>(""));
}

void two_strings_print_as_they_are() {
    std::string const blank = " ";
    ORVEL_CHECK_EQUAL(blank, "");
    // Outside a container the tab reaches the log raw, unlike the one in the vector of lines
    // above.
    ORVEL_CHECK_EQUAL(std::string("a\tb"), "a b");
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite(
        "quoted", {
                      {"an_empty_string_and_a_blank", an_empty_string_and_a_blank},
                      {"control_characters_are_escaped", control_characters_are_escaped},
                      {"pairs_tuples_optionals_and_maps", pairs_tuples_optionals_and_maps},
                      {"two_strings_print_as_they_are", two_strings_print_as_they_are},
                  });
}
