/*
 * Checks two things: the rewriting that makes a program's output comparable between runs, and the
 * test that a run measured a time for its cases. Tables of input and expected text go through
 * normalise_builtin; separate tests call normalise with a scratch directory or with rules that
 * parse_normalise_rules has read from text. Rewriting runs in a fixed order, the built-in rules
 * before a case's own, so those rules match placeholders such as <T> and not the raw numbers.
 * case_time_problems works the other way round: it takes raw output, where a zero or absent time
 * is still visible, and answers with an empty string when it accepts.
 */
#include "golden_normalise.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvel::golden::normalise;
using orvel::golden::normalise_builtin;
using orvel::golden::parse_normalise_rules;

// One row of a table: input must become exactly expected. Rows where both are equal pin down text
// that the rules have to leave alone.
struct rewrite_case {
    char const* what;
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's description
// instead of a dump of its fields.
void PrintTo(rewrite_case const& c, std::ostream* os) { *os << c.what; }

class builtin_rules : public testing::TestWithParam<rewrite_case> {};

TEST_P(builtin_rules, replace_only_what_varies_between_runs) {
    EXPECT_EQ(normalise_builtin(GetParam().input), GetParam().expected);
}

// The pattern needs "; testing time: ", then digits, then mks or ms. So "12mksX 7ms" loses just
// "12mks", and 7ms stays because no prefix stands before it. A test case line without a time gets
// "; testing time: <T>" appended, otherwise a case that measured zero in one run and 3mks in the
// next would give two different texts.
INSTANTIATE_TEST_SUITE_P(
    testing_time, builtin_rules,
    testing::Values(
        rewrite_case{"microseconds", "Leaving test case \"t1\"; testing time: 120mks\n",
                     "Leaving test case \"t1\"; testing time: <T>\n"},
        rewrite_case{"milliseconds", "Leaving test case \"t1\"; testing time: 2ms\n",
                     "Leaving test case \"t1\"; testing time: <T>\n"},
        rewrite_case{"every occurrence", "; testing time: 1mks\n; testing time: 30ms\n",
                     "; testing time: <T>\n; testing time: <T>\n"},
        rewrite_case{"only the digits and the unit", "; testing time: 12mksX 7ms",
                     "; testing time: <T>X 7ms"},
        rewrite_case{"no digits", "; testing time: mks\n", "; testing time: mks\n"},
        rewrite_case{"another unit", "; testing time: 12s\n", "; testing time: 12s\n"},
        rewrite_case{"a number after a space", "; testing time:  12ms\n", "; testing time:  12ms\n"},
        rewrite_case{"without the leading semicolon", "testing time: 5ms\n", "testing time: 5ms\n"},
        rewrite_case{"other numbers stay", "Running 12 test cases...\n", "Running 12 test cases...\n"},
        rewrite_case{"a case too fast for the clock", "Leaving test case \"t1\"\n",
                     "Leaving test case \"t1\"; testing time: <T>\n"},
        rewrite_case{"a suite never has a time", "Leaving test suite \"s\"\n",
                     "Leaving test suite \"s\"\n"}));

// An element is rewritten when digits alone fill it and its closing tag is there; "12a", an empty
// element and an unclosed one stay as they are.
INSTANTIATE_TEST_SUITE_P(
    xml_testing_time, builtin_rules,
    testing::Values(rewrite_case{"zero", "<TestCase name=\"t\"><TestingTime>0</TestingTime></TestCase>",
                                 "<TestCase name=\"t\"><TestingTime><T></TestingTime></TestCase>"},
                    rewrite_case{"every element", "<TestingTime>12</TestingTime><TestingTime>7</TestingTime>",
                                 "<TestingTime><T></TestingTime><TestingTime><T></TestingTime>"},
                    rewrite_case{"not a number", "<TestingTime>12a</TestingTime>",
                                 "<TestingTime>12a</TestingTime>"},
                    rewrite_case{"empty", "<TestingTime></TestingTime>", "<TestingTime></TestingTime>"},
                    rewrite_case{"unclosed", "<TestingTime>12", "<TestingTime>12"}));

// A label counts at the start of a line and with its exact padding, so "STL: " and
// "Platform:linux" do not match. The last line may lack its newline. In XML the attributes are
// replaced inside BuildInfo, while an Info element with the same attributes keeps them.
INSTANTIATE_TEST_SUITE_P(
    build_information, builtin_rules,
    testing::Values(
        rewrite_case{"the four lines",
                     "Running 1 test case...\nPlatform: linux\nCompiler: GNU C++ version 12.2.0\n"
                     "STL     : GNU libstdc++ version 20220819\nOrvel   : 0.1.0\nEntering test suite\n",
                     "Running 1 test case...\nPlatform: <build>\nCompiler: <build>\n"
                     "STL     : <build>\nOrvel   : <build>\nEntering test suite\n"},
        rewrite_case{"at the very start and end without newline", "Platform: linux\nOrvel   : 0.1.0",
                     "Platform: <build>\nOrvel   : <build>"},
        rewrite_case{"a label inside a line", "x Platform: linux\n", "x Platform: linux\n"},
        rewrite_case{"a label of another width", "STL: libstdc++\nPlatform:linux\n",
                     "STL: libstdc++\nPlatform:linux\n"},
        rewrite_case{"the XML element",
                     "<TestLog><BuildInfo platform=\"linux\" compiler=\"GNU C++ version 12.2.0\" "
                     "stl=\"GNU libstdc++ version 20220819\" orvel=\"0.1.0\"/><TestSuite name=\"P\">",
                     "<TestLog><BuildInfo platform=\"<build>\" compiler=\"<build>\" "
                     "stl=\"<build>\" orvel=\"<build>\"/><TestSuite name=\"P\">"},
        rewrite_case{"the same attributes on another element", "<Info platform=\"linux\" orvel=\"1\">",
                     "<Info platform=\"linux\" orvel=\"1\">"}));

// The length 12 is given because the text holds a NUL after "b"; built from the bare literal, the
// string would end there at five characters.
INSTANTIATE_TEST_SUITE_P(untouched, builtin_rules,
                         testing::Values(rewrite_case{"control bytes and line ends",
                                                      std::string("a\r\n\tb\0c\x1b[0m\n", 12),
                                                      std::string("a\r\n\tb\0c\x1b[0m\n", 12)},
                                         rewrite_case{"empty", "", ""}));

TEST(normalise, the_scratch_directory_becomes_a_placeholder_wherever_it_appears) {
    EXPECT_EQ(normalise("cannot open /tmp/g-1a/tmp/p.txt and /tmp/g-1a/tmp\n", "/tmp/g-1a/tmp", {}),
              "cannot open <tmp>/p.txt and <tmp>\n");
    // An empty directory name means there is nothing to replace. Searching for the empty string
    // would match at each position.
    EXPECT_EQ(normalise("/tmp/x\n", "", {}), "/tmp/x\n");
}

TEST(normalise, case_rules_apply_in_order_after_the_builtin_rules) {
    // Each rule sees the result of the one before: 1734567 becomes <S> by the first rule, then S
    // by the second. The third matches a <T> that the built-in rules put there, and $& repeats the
    // whole match, giving TIME(time: <T>). The blank line is no rule, hence three rules from four
    // lines.
    auto const rules = parse_normalise_rules("seed: [0-9]+\tseed: <S>\n"
                                             "\n"
                                             "<S>\tS\n"
                                             "time: <T>\tTIME($&)\n");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(normalise("Test cases order is shuffled using seed: 1734567\n"
                        "Leaving test case \"t\"; testing time: 42mks\n",
                        "", rules),
              "Test cases order is shuffled using seed: S\n"
              "Leaving test case \"t\"; testing TIME(time: <T>)\n");
}

TEST(normalise, a_replacement_may_use_groups_and_keeps_tabs_after_the_first) {
    // The first tab separates the expression from the replacement, and later tabs belong to the
    // replacement. With id=abc123, $1 is "abc", so the result is "id=abc", a tab and "#".
    auto const rules = parse_normalise_rules("id=([a-z]+)([0-9]+)\tid=$1\t#");
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(normalise("id=abc123 id=x9", "", rules), "id=abc\t# id=x\t#");
}

TEST(parse_normalise_rules, names_the_line_of_a_malformed_rule) {
    struct bad_rules {
        char const* text;
        char const* message;
    };
    bad_rules const cases[] = {
        {"no tab here\n", "line 1: expected REGEX<TAB>REPLACEMENT"},
        {"a\tb\n\n(unclosed\tx\n", "line 3: invalid regular expression: "},
    };
    for (auto const& c : cases) {
        try {
            parse_normalise_rules(c.text);
            // Reached only if no exception came, so a rule text that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (std::runtime_error const& e) {
            // rfind with position 0 tests for a prefix. The text after "invalid regular
            // expression: " is left open because it may differ between standard libraries.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace

namespace {

// all_above_zero is the expected verdict on output, which is given as the program wrote it, before
// normalisation.
struct timing_case {
    char const* what;
    std::string output;
    bool all_above_zero;
};

void PrintTo(timing_case const& c, std::ostream* os) { *os << c.what; }

class case_times : public testing::TestWithParam<timing_case> {};

TEST_P(case_times, are_accepted_only_when_every_case_shows_a_time_above_zero) {
    std::string const problems = orvel::golden::case_time_problems(GetParam().output);
    // The problem text is printed on a mismatch, so a wrongly rejected output shows the reason.
    EXPECT_EQ(problems.empty(), GetParam().all_above_zero) << problems;
}

// One case without a time, or with a zero, spoils the whole output even if others are fine. Suite
// lines need no time, and a time on a testsuite element does not stand in for the one missing on
// its testcase. Output that shows no case at all is refused too.
INSTANTIATE_TEST_SUITE_P(
    outputs, case_times,
    testing::Values(
        timing_case{"compiler log",
                    "Entering test case \"a\"\nLeaving test case \"a\"; testing time: 12mks\n", true},
        timing_case{"compiler log in milliseconds", "Leaving test case \"a\"; testing time: 3ms\n", true},
        timing_case{"a case line without a time: it was zero", "Leaving test case \"a\"\n", false},
        timing_case{"one case of two without a time",
                    "Leaving test case \"a\"; testing time: 5mks\nLeaving test case \"b\"\n", false},
        timing_case{"a suite has no time of its own",
                    "Leaving test case \"a\"; testing time: 5mks\n"
                    "Leaving test suite \"s\"\n",
                    true},
        timing_case{"XML log", "<TestCase name=\"a\"><TestingTime>40</TestingTime></TestCase>", true},
        timing_case{"XML log with a zero", "<TestingTime>10</TestingTime><TestingTime>0</TestingTime>",
                    false},
        timing_case{"JUnit", "<testcase classname=\"s\" name=\"a\" time=\"0.000021\">", true},
        timing_case{"JUnit with zero", "<testcase classname=\"s\" name=\"a\" time=\"0.000000\"/>", false},
        timing_case{"JUnit without a time", "<testcase name=\"a\"/><testsuite time=\"1\">", false},
        timing_case{"no time at all", "Running 1 test case...\n", false}));

} // namespace
