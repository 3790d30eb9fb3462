// Failures logged inside nested ORVEL_CONTEXT scopes, around them, after a scope ended and after a
// case whose body was left by a signal; a count shows that a scope's text is built only for the
// failures logged while it is open; a context whose text itself fails a check.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <csignal>

namespace {

int s_row_texts = 0;

int counted(int row) {
    ++s_row_texts;
    return row;
}

void nested_scopes() {
    {
        ORVEL_CONTEXT("a scope that ended");
    }
    ORVEL_CHECK(1 == 2);
    for (int row = 0; row < 3; ++row) {
        ORVEL_CONTEXT("row " << counted(row));
        for (int col = 0; col < 2; ++col) {
            ORVEL_CONTEXT("column " << col << " of row " << row);
            ORVEL_CHECK(row * col != 2);
        }
        ORVEL_WARN(row != 0);
    }
    ORVEL_WARN_MESSAGE(false, "row texts built: " << s_row_texts);
    ORVEL_CONTEXT("outer <&> \"scope\"");
    ORVEL_REQUIRE(false);
}

void left_by_a_signal() {
    ORVEL_CONTEXT("in the case left by a signal");
    std::raise(SIGFPE);
}

void after_the_signal() { ORVEL_CHECK(false); }

// A context whose own text makes a failing check.
int checked_value() {
    ORVEL_CHECK(false);
    return 7;
}

void context_that_fails() {
    ORVEL_CONTEXT("value " << checked_value());
    ORVEL_CHECK(1 == 0);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Context");
    master->add(new test_case("nested_scopes", nested_scopes));
    master->add(new test_case("left_by_a_signal", left_by_a_signal));
    master->add(new test_case("after_the_signal", after_the_signal));
    master->add(new test_case("context_that_fails", context_that_fails));
    return master;
}
