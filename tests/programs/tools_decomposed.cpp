// Conditions that compare two values show both when they fail, worded as the matching
// ORVEL_CHECK_EQUAL, ORVEL_CHECK_NE... would be; every other condition keeps its plain wording.
// Each operand is evaluated once, and && and || keep their short-circuit.
#define ORVEL_TEST_DECOMPOSE
#include "tools_program.hpp"

#include <string>
#include <vector>

namespace {

// Counts the calls of counted(), the one piece of state the cases share. A case that uses it sets
// it to 0 first and compares the total last, so its result does not depend on which cases ran
// before. The remaining cases use fixed operands, nearly all chosen to make the condition false,
// because the values are shown on failure.
int evaluations = 0;

int counted(int value) {
    ++evaluations;
    return value;
}

void each_comparison_shows_its_values() {
    int const one = 1;
    int const two = 2;
    ORVEL_CHECK(one == two);
    ORVEL_CHECK(one != one);
    ORVEL_CHECK(two < one);
    ORVEL_CHECK(two <= one);
    ORVEL_CHECK(one > two);
    ORVEL_CHECK(one >= two);
    // Arithmetic binds tighter than ==, so the two operands are the results 2 and 4.
    ORVEL_CHECK(one + 1 == two * 2);
    ORVEL_CHECK(std::string("abc") == "abd");
    ORVEL_CHECK(one == 1);
}

// 7 < 5 fails first as a warning and then as a check, and the case goes on; the failed requirement
// 7 == 5 ends it.
void each_level_shows_its_values() {
    int const limit = 5;
    int const n = 7;
    ORVEL_WARN(n < limit);
    ORVEL_CHECK(n < limit);
    ORVEL_REQUIRE(n == limit);
    ORVEL_ERROR("not reached");
}

// All six conditions are false; for example, 4 & 1 is 0.
void other_conditions_keep_their_wording() {
    bool const off = false;
    int const flags = 4;
    ORVEL_CHECK(off);
    ORVEL_CHECK(!flags);
    ORVEL_CHECK(flags & 1);
    // The extra parentheses reduce the comparison to a single bool before the macro can see two
    // operands.
    ORVEL_CHECK((flags == 5));
    ORVEL_CHECK(flags == 4 && flags == 5);
    ORVEL_CHECK(flags == 5 || flags == 6);
}

// The calls add up to 2 + 2 + 1 = 5. The first two checks fail, so evaluating an operand again to
// print it would raise the total.
void operands_are_evaluated_once() {
    evaluations = 0;
    ORVEL_CHECK(counted(1) == counted(2));
    ORVEL_CHECK(counted(3) < counted(3));
    ORVEL_CHECK(counted(4) == 4);
    ORVEL_CHECK_EQUAL(evaluations, 5);
}

void short_circuit_is_kept() {
    evaluations = 0;
    int const* const none = nullptr;
    // Evaluating the right side here would dereference a null pointer.
    ORVEL_CHECK(none && *none == 1);
    ORVEL_CHECK(none == nullptr || counted(1) == 2);
    ORVEL_CHECK(none != nullptr && counted(1) == 1);
    // Stays 0 because the left side alone decides both conditions that contain a counted() call.
    ORVEL_CHECK_EQUAL(evaluations, 0);
}

void ranges_show_their_first_difference() {
    std::vector<int> const shown{1, 2, 3};
    std::vector<int> const expected{1, 2, 4};
    ORVEL_CHECK(shown == expected);
    // Fails although the ranges are equal, so there is no differing element to name.
    ORVEL_CHECK(shown != shown);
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
