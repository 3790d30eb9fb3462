// Conditions that compare two values show both when they fail, worded as the matching
// ORVEL_CHECK_EQUAL, ORVEL_CHECK_NE... would be; every other condition keeps its plain wording.
// Each operand is evaluated once, and && and || keep their short-circuit. (ORVEL_EXPECT and its
// levels; their output is what ORVEL_TEST_DECOMPOSE gives ORVEL_CHECK.)
#include "tools_program.hpp"

#include <string>
#include <vector>

namespace {

// Shared by the cases that count, so each of them sets it to 0 first and does not depend on the
// order of the run.
int evaluations = 0;

int counted(int value) {
    ++evaluations;
    return value;
}

void each_comparison_shows_its_values() {
    int const one = 1;
    int const two = 2;
    ORVEL_EXPECT(one == two);
    ORVEL_EXPECT(one != one);
    ORVEL_EXPECT(two < one);
    ORVEL_EXPECT(two <= one);
    ORVEL_EXPECT(one > two);
    ORVEL_EXPECT(one >= two);
    // Arithmetic binds tighter than the comparison, so the two values compared are 2 and 4.
    ORVEL_EXPECT(one + 1 == two * 2);
    ORVEL_EXPECT(std::string("abc") == "abd");
    ORVEL_EXPECT(one == 1);
}

void each_level_shows_its_values() {
    int const limit = 5;
    int const n = 7;
    ORVEL_EXPECT_WARN(n < limit);
    ORVEL_EXPECT(n < limit);
    // 7 == 5 fails at the level that ends the case, so the error below stays out of the report.
    ORVEL_ASSERT(n == limit);
    ORVEL_ERROR("not reached");
}

void other_conditions_keep_their_wording() {
    bool const off = false;
    int const flags = 4;
    ORVEL_EXPECT(off);
    ORVEL_EXPECT(!flags);
    // 4 & 1 is 0, so the condition fails as a single value, with no comparison in it.
    ORVEL_EXPECT(flags & 1);
    // The inner parentheses reduce the comparison to a plain bool before the macro can see its two
    // operands.
    ORVEL_EXPECT((flags == 5));
    ORVEL_EXPECT(flags == 4 && flags == 5);
    ORVEL_EXPECT(flags == 5 || flags == 6);
}

void operands_are_evaluated_once() {
    evaluations = 0;
    ORVEL_EXPECT(counted(1) == counted(2));
    ORVEL_EXPECT(counted(3) < counted(3));
    ORVEL_EXPECT(counted(4) == 4);
    // Two calls, two calls and one call make 5, whether a condition holds (4 == 4) or fails (1 ==
    // 2, 3 < 3). Evaluating an operand again to print it would raise the count.
    ORVEL_CHECK_EQUAL(evaluations, 5);
}

void short_circuit_is_kept() {
    evaluations = 0;
    int const* const none = nullptr;
    // The null pointer on the left settles the condition; without the short-circuit, *none would
    // read through null.
    ORVEL_EXPECT(none && *none == 1);
    // The left side is true here and false in the next condition, so neither reaches counted() and
    // the count stays 0.
    ORVEL_EXPECT(none == nullptr || counted(1) == 2);
    ORVEL_EXPECT(none != nullptr && counted(1) == 1);
    ORVEL_CHECK_EQUAL(evaluations, 0);
}

void ranges_show_their_first_difference() {
    std::vector<int> const shown{1, 2, 3};
    std::vector<int> const expected{1, 2, 4};
    // The vectors agree at indexes 0 and 1 and differ at index 2, 3 against 4.
    ORVEL_EXPECT(shown == expected);
    // A vector equals itself, so this fails without any differing element to show.
    ORVEL_EXPECT(shown != shown);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("decomposed", {
                                                       {"each_comparison_shows_its_values", each_comparison_shows_its_values},
                                                       {"each_level_shows_its_values", each_level_shows_its_values},
                                                       {"other_conditions_keep_their_wording", other_conditions_keep_their_wording},
                                                       {"operands_are_evaluated_once", operands_are_evaluated_once},
                                                       {"short_circuit_is_kept", short_circuit_is_kept},
                                                       {"ranges_show_their_first_difference", ranges_show_their_first_difference},
                                                   });
}
