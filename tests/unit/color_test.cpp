// Which streams the text formats colour: --color and NO_COLOR against the kind of stream.
#include <orvel/test/detail/color.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include "support/cleared_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace rtc = orvel::unit_test::runtime_config;
using orvel::unit_test::ut_detail::colors_stream;

namespace {

char const* const color_variables[] = {"ORVEL_TEST_COLOR", "NO_COLOR"};

class Color : public ::testing::Test {
protected:
    // Goes through the library's own command-line parsing, so the option takes effect as it would
    // for a real program. The strings are copies because argv needs writable characters.
    static void choose(char const* option) {
        std::string program = "prog";
        std::string argument = option;
        char* argv[] = {&program[0], &argument[0], nullptr};
        int argc = 2;
        rtc::init(&argc, argv);
    }

private:
    // GoogleTest builds a new fixture for each test, so this is constructed before each test body
    // and destroyed after it.
    test_support::cleared_environment environment_{color_variables};
};

} // namespace

TEST_F(Color, AStringStreamIsColouredOnlyWhenAlwaysIsAsked) {
    struct row {
        char const* option;
        char const* no_color;
        bool expected;
    };
    // An explicit always wins even over NO_COLOR=1, while an empty value colours no string stream,
    // just as auto does not.
    row const rows[] = {
        {"--color=auto", nullptr, false},  {"--color=never", nullptr, false},
        {"--color=always", nullptr, true}, {"--color=always", "1", true},
        {"--color=", nullptr, false},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(std::string(r.option) + " NO_COLOR=" + (r.no_color ? r.no_color : "(unset)"));
        // The environment outlives a row: without the unsetenv, the "1" of the fourth row would
        // still be set for the fifth.
        if (r.no_color)
            setenv("NO_COLOR", r.no_color, 1);
        else
            unsetenv("NO_COLOR");
        choose(r.option);
        std::ostringstream text;
        EXPECT_EQ(colors_stream(text), r.expected);
    }
}

// Under auto the standard streams are coloured exactly when they are terminals and NO_COLOR is
// unset or empty.
TEST_F(Color, TheStandardStreamsFollowTheTerminalUnderAuto) {
    choose("--color=auto");
    // Expectations come from the streams the test really has, so it holds both on a terminal and
    // with output redirected.
    bool const out_terminal = isatty(STDOUT_FILENO) == 1;
    bool const err_terminal = isatty(STDERR_FILENO) == 1;
    EXPECT_EQ(colors_stream(std::cout), out_terminal);
    EXPECT_EQ(colors_stream(std::cerr), err_terminal);
    EXPECT_EQ(colors_stream(std::clog), err_terminal);
    // No new choose() here: a change to NO_COLOR must show in the next colors_stream call under
    // the same option.
    setenv("NO_COLOR", "", 1);
    EXPECT_EQ(colors_stream(std::cout), out_terminal);
    setenv("NO_COLOR", "yes", 1);
    EXPECT_FALSE(colors_stream(std::cout));
    EXPECT_FALSE(colors_stream(std::cerr));
    choose("--color=never");
    // With NO_COLOR gone, the option alone must keep the streams uncoloured.
    unsetenv("NO_COLOR");
    EXPECT_FALSE(colors_stream(std::cout));
    EXPECT_FALSE(colors_stream(std::cerr));
}
