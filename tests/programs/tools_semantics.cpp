// What every assertion macro promises beyond its wording: each operand is evaluated exactly
// once, passing or failing; every macro is one statement; a failed REQUIRE skips the rest of the
// body; the logged texts are the operands as written. Each macro call stays on one line, since
// compilers differ in the line they give a call spread over several.
#include "tools_program.hpp"

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

int evaluations = 0;

int counted(int value) {
    ++evaluations;
    return value;
}

bool is_positive(int i) { return i > 0; }

std::vector<int> const collection{1, 2};

// Each macro with operands that count their evaluations, once passing and once failing. (A
// streamed message is evaluated only when its entry is written.)
void operands_are_evaluated_once() {
    for (int wrong : {0, 1}) {
        evaluations = 0;
        ORVEL_CHECK(counted(1) == 1 + wrong);
        ORVEL_CHECK_MESSAGE(counted(1) == 1 + wrong, "message " << 2);
        ORVEL_CHECK_EQUAL(counted(1), counted(1 + wrong));
        ORVEL_CHECK_NE(counted(1), counted(2 - wrong));
        ORVEL_CHECK_LT(counted(1), counted(2 - wrong));
        ORVEL_CHECK_LE(counted(1), counted(1 - wrong));
        ORVEL_CHECK_GT(counted(2), counted(1 + wrong));
        ORVEL_CHECK_GE(counted(1), counted(1 + wrong));
        ORVEL_CHECK_CLOSE(counted(100), counted(100 + wrong), counted(0));
        ORVEL_CHECK_SMALL(counted(wrong), counted(0));
        ORVEL_CHECK_BITWISE_EQUAL(counted(1), counted(1 + wrong));
        ORVEL_CHECK_PREDICATE(is_positive, counted(1 - wrong));
        ORVEL_CHECK_EQUAL_COLLECTIONS(collection.begin() + counted(0), collection.end(), collection.begin(), collection.end() - counted(wrong));
        ORVEL_CHECK_NO_THROW(counted(0));
        ORVEL_CHECK_EQUAL(evaluations, 25);
    }
}

// Each macro as the single statement of an if and of its else branch.
void every_macro_is_one_statement() {
    for (bool first : {true, false}) {
        if (first)
            ORVEL_CHECK(first);
        else
            ORVEL_CHECK(!first);
        if (first)
            ORVEL_CHECK_MESSAGE(first, "first");
        else
            ORVEL_CHECK_MESSAGE(!first, "not first");
        if (first)
            ORVEL_CHECK_EQUAL(first, true);
        else
            ORVEL_CHECK_NE(first, true);
        if (first)
            ORVEL_CHECK_CLOSE(1.0, 1.0, 1.0);
        else
            ORVEL_CHECK_SMALL(0.0, 1.0);
        if (first)
            ORVEL_CHECK_BITWISE_EQUAL(1, 1);
        else
            ORVEL_CHECK_PREDICATE(is_positive, 1);
        if (first)
            ORVEL_CHECK_EQUAL_COLLECTIONS(collection.begin(), collection.end(), collection.begin(), collection.end());
        else
            ORVEL_CHECK_THROW(throw std::runtime_error("x"), std::runtime_error);
        if (first)
            ORVEL_CHECK_EXCEPTION(throw std::runtime_error("x"), std::runtime_error, [](std::runtime_error const&) { return true; });
        else
            ORVEL_CHECK_NO_THROW(is_positive(1));
        if (first)
            ORVEL_MESSAGE("first branch");
        else
            ORVEL_CHECKPOINT("second branch");
        if (!first)
            ORVEL_ERROR("the else of the last if");
        else
            ORVEL_WARN(first);
    }
}

void a_failed_require_skips_the_rest() {
    ORVEL_REQUIRE_EQUAL(counted(1), 2);
    ORVEL_ERROR("not reached");
}

#define TOOLS_SEMANTICS_LIMIT 10
#define TOOLS_SEMANTICS_TWICE(x) ((x) * 2)

void texts_are_the_operands_as_written() {
    ORVEL_CHECK_EQUAL(TOOLS_SEMANTICS_LIMIT, TOOLS_SEMANTICS_TWICE(4));
    ORVEL_CHECK(std::is_same<std::map<int, int>::key_type, long>::value);
    ORVEL_CHECK_PREDICATE(is_positive, TOOLS_SEMANTICS_LIMIT - 20);
    ORVEL_CHECK_THROW(counted(TOOLS_SEMANTICS_TWICE(1)), std::exception);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("semantics", {
                                                      {"operands_are_evaluated_once", operands_are_evaluated_once},
                                                      {"every_macro_is_one_statement", every_macro_is_one_statement},
                                                      {"a_failed_require_skips_the_rest", a_failed_require_skips_the_rest},
                                                      {"texts_are_the_operands_as_written", texts_are_the_operands_as_written},
                                                  });
}
