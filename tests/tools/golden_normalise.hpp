#ifndef ORVEL_GOLDEN_NORMALISE_HPP
#define ORVEL_GOLDEN_NORMALISE_HPP

#include <regex>
#include <string>
#include <vector>

namespace orvel {
namespace golden {

// A rewriting rule of one case: every match of `pattern` in an output is replaced by
// `replacement`, which may refer to groups as $1, $2 (std::regex_replace format).
struct normalise_rule {
    std::regex pattern;
    std::string replacement;
};

// The text that stands in for each value the built-in rules replace.
constexpr char const* time_placeholder = "<T>";
constexpr char const* build_placeholder = "<build>";
constexpr char const* scratch_placeholder = "<tmp>";

// The lines of a text without their newlines; a newline at the very end ends the last line.
std::vector<std::string> split_lines(std::string const& text);

// Reads the contents of a case's `normalise` file: one `REGEX<TAB>REPLACEMENT` per line, the
// regular expression in ECMAScript syntax; empty lines are ignored. Throws std::runtime_error
// naming the line of a rule without a tab or with an invalid expression.
std::vector<normalise_rule> parse_normalise_rules(std::string const& text);

// Replaces what varies from run to run and nothing else: elapsed times in the compiler-style and
// the XML log, and the values of the build information in both formats.
std::string normalise_builtin(std::string const& text);

// The built-in rules, then every occurrence of `scratch_dir` (when not empty) becomes
// scratch_placeholder, then `rules` in order.
std::string normalise(std::string const& text, std::string const& scratch_dir,
                      std::vector<normalise_rule> const& rules);

// What is wrong with the test cases' times in an output as the program wrote it, one line per
// problem; empty when every test case that the output shows reports a time above zero. It reads
// the compiler-style log ("Leaving test case" lines, which carry no time for a zero one), the XML
// log (<TestingTime>) and JUnit documents (the time attribute of <testcase>); an output without
// any test case time is a problem too.
std::string case_time_problems(std::string const& text);

} // namespace golden
} // namespace orvel

#endif
