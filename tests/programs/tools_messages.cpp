// Messages streamed after checks: a message with values in a loop, every form that takes one, a
// message never evaluated for a passing check, checks with messages as the branches of an unbraced
// if/else, a failed require with a message, a message that throws, and text the XML log escapes.
#include "tools_program.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

int s_messages_built = 0;

int counted(int value) {
    ++s_messages_built;
    return value;
}

bool is_even(int i) { return i % 2 == 0; }

bool rows_are_checked() { return true; }

void values_in_a_loop() {
    std::vector<int> const expected = {1, 2, 3};
    std::vector<int> const actual = {1, 5, 3};
    for (std::size_t i = 0; i < expected.size(); ++i)
        ORVEL_CHECK_EQUAL(actual[i], expected[i]) << "row " << i << " of " << expected.size();
}

void every_form() {
    int const one = 1;
    double const x = 1.0;
    std::vector<int> const a = {1, 2};
    std::vector<int> const b = {1, 3};
    ORVEL_CHECK(one == 2) << "condition";
    ORVEL_CHECK_MESSAGE(one == 2, "its own message") << "and more";
    ORVEL_CHECK_EQUAL(one, 2) << "equal";
    ORVEL_CHECK_NE(one, 1) << "ne";
    ORVEL_CHECK_LT(one, 0) << "lt";
    ORVEL_CHECK_LE(one, 0) << "le";
    ORVEL_CHECK_GT(one, 1) << "gt";
    ORVEL_CHECK_GE(one, 2) << "ge";
    ORVEL_CHECK_CLOSE(x, 2.0, 0.1) << "close";
    ORVEL_CHECK_SMALL(x, 0.1) << "small";
    ORVEL_CHECK_BITWISE_EQUAL(one, 2) << "bitwise";
    ORVEL_CHECK_PREDICATE(is_even, one) << "predicate";
    ORVEL_CHECK_EQUAL_COLLECTIONS(a.begin(), a.end(), b.begin(), b.end()) << "collections";
    ORVEL_CHECK_EQUAL(a, b) << "ranges";
    ORVEL_WARN_EQUAL(one, 2) << "a warning";
}

// Logged with --log_level=all: a passing check shows no message, and its message is not built.
void passing_checks_build_no_message() {
    int const one = 1;
    ORVEL_CHECK(one == 1) << "built " << counted(1);
    ORVEL_CHECK_EQUAL(one, 1) << "built " << counted(2);
    ORVEL_CHECK_CLOSE(1.0, 1.0, 0.1) << "built " << counted(3);
    ORVEL_CHECK_PREDICATE(is_even, 2) << "built " << counted(4);
    ORVEL_CHECK_EQUAL(one, 2) << "built " << counted(5);
    ORVEL_CHECK_EQUAL(s_messages_built, 1) << "messages built";
}

void branches_of_an_unbraced_if(bool first) {
    if (first)
        ORVEL_CHECK_EQUAL(first, false) << "the if branch";
    else
        ORVEL_CHECK_EQUAL(first, true) << "the else branch";
}

void unbraced_if_else() {
    branches_of_an_unbraced_if(true);
    branches_of_an_unbraced_if(false);
    // An unbraced if without an else draws no warning about an ambiguous else.
    if (rows_are_checked())
        ORVEL_CHECK(false) << "in an if without an else";
}

void require_with_message_ends_the_case() {
    int const rows = 2;
    ORVEL_REQUIRE_EQUAL(rows, 3) << "rows of the table " << "<&>";
    ORVEL_ERROR("not reached");
}

std::string const& throwing_text() { throw std::logic_error("the message threw"); }

void message_that_throws() {
    ORVEL_CHECK_EQUAL(1, 2) << "about to throw " << throwing_text();
    ORVEL_ERROR("not reached");
}

void empty_message_adds_nothing() { ORVEL_CHECK(false) << ""; }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite(
        "messages", {
                        {"values_in_a_loop", values_in_a_loop},
                        {"every_form", every_form},
                        {"passing_checks_build_no_message", passing_checks_build_no_message},
                        {"unbraced_if_else", unbraced_if_else},
                        {"require_with_message_ends_the_case", require_with_message_ends_the_case},
                        {"message_that_throws", message_that_throws},
                        {"empty_message_adds_nothing", empty_message_adds_nothing},
                    });
}
