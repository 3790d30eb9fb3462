// Condition and message checks at the three levels, the free messages and checkpoints, and
// results that carry a message of their own.
#include "tools_program.hpp"

#include <orvel/test/output_test_stream.hpp>

#include <stdexcept>

namespace {

// The level cases loop over this pair, so that one macro line passes for 1 and then fails for -1.
// The passing value has to come first: a failed ORVEL_REQUIRE ends its case, so with -1 in front
// the pass would never happen. The other cases bring their own data, and the table at the end
// registers each function under its name.
int const values[] = {1, -1};

void warn_level() {
    for (int x : values)
        ORVEL_WARN(x > 0);
    for (int x : values)
        ORVEL_WARN_MESSAGE(x > 0, "x is " << x);
}

void check_level() {
    for (int x : values)
        ORVEL_CHECK(x > 0);
    for (int x : values)
        ORVEL_CHECK_MESSAGE(x > 0, "x is " << x);
}

void require_level() {
    for (int x : values)
        ORVEL_REQUIRE(x > 0);
    ORVEL_ERROR("not reached");
}

// Kept apart from require_level because the failure at -1 ends a case, so a second loop placed
// there would not run.
void require_message_level() {
    for (int x : values)
        ORVEL_REQUIRE_MESSAGE(x > 0, "x is " << x);
    ORVEL_ERROR("not reached");
}

// The later checks count on the stream still holding "abc" after the earlier ones, which pass
// false as their second argument. "abd" differs in the third character, and a length of 4 misses
// the actual 3.
void results_with_messages() {
    orvel::test_tools::output_test_stream out;
    out << "abc";
    ORVEL_CHECK(out.is_equal("abc", false));
    ORVEL_CHECK(out.is_equal("abd", false));
    ORVEL_CHECK_MESSAGE(out.check_length(4, false), "the length of " << '"' << "abc" << '"');
    ORVEL_WARN(out.is_empty());
}

void messages_and_errors() {
    ORVEL_MESSAGE("a free message " << 1);
    ORVEL_CHECKPOINT("a checkpoint " << 2);
    // Unlike ORVEL_FAIL below, this reports an error and lets the case go on.
    ORVEL_ERROR("an error " << 3);
    ORVEL_FAIL("a failure " << 4);
    ORVEL_ERROR("not reached");
}

void checkpoint_before_a_throw() {
    ORVEL_CHECKPOINT("about to throw");
    throw std::runtime_error("thrown after the checkpoint");
}

#define TOOLS_CONDITIONS_DEFINED 1

void defined_symbols() {
    ORVEL_CHECK(ORVEL_IS_DEFINED(TOOLS_CONDITIONS_DEFINED));
    // The name must stay undefined in this program: this check then fails and its negation below
    // passes.
    ORVEL_CHECK(ORVEL_IS_DEFINED(TOOLS_CONDITIONS_NOT_DEFINED));
    ORVEL_CHECK(!ORVEL_IS_DEFINED(TOOLS_CONDITIONS_NOT_DEFINED));
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("conditions", {
                                                       {"warn_level", warn_level},
                                                       {"check_level", check_level},
                                                       {"require_level", require_level},
                                                       {"require_message_level", require_message_level},
                                                       {"results_with_messages", results_with_messages},
                                                       {"messages_and_errors", messages_and_errors},
                                                       {"checkpoint_before_a_throw", checkpoint_before_a_throw},
                                                       {"defined_symbols", defined_symbols},
                                                   });
}
