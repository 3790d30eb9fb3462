/*
 * Turns the parts of a test program's output that change between runs or machines into fixed
 * placeholders, so that the output can be compared with stored files. The normalise functions are
 * passes from text to text without shared state: normalise runs the chain in normalise_builtin,
 * then replaces the scratch directory, then applies the case's own rules, each step reading the
 * previous one's result. case_time_problems is separate and needs the raw output, because a
 * placeholder holds no digits and would count as a missing time.
 */
#include "golden_normalise.hpp"

#include <cctype>
#include <cstddef>
#include <stdexcept>

namespace orvel {
namespace golden {
namespace {

// The cast matters: std::isdigit is undefined for negative values, which a plain char above 0x7f
// can have.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Returns `pos` itself when no digit stands there, which the callers use as the test for "no
// number here".
std::size_t digits_end(std::string const& text, std::size_t pos) {
    while (pos < text.size() && is_digit(text[pos]))
        ++pos;
    return pos;
}

// compare() shortens its range at the end of the text, so a word that would run past the end is
// just unequal. `pos` may equal text.size() but not exceed it, or compare() throws
// std::out_of_range.
bool has_at(std::string const& text, std::size_t pos, char const* word) {
    return text.compare(pos, std::char_traits<char>::length(word), word) == 0;
}

// "; testing time: " then digits and "mks" or "ms": the digits and the unit become the placeholder.
std::string normalise_testing_time(std::string const& text) {
    static char const prefix[] = "; testing time: ";
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        // sizeof counts the terminating zero, hence the - 1.
        std::size_t const value = at + sizeof prefix - 1;
        std::size_t const unit = digits_end(text, value);
        // Moving `at` before the checks lets both `continue` paths search on from behind this
        // prefix. The skipped text is not lost: it stays between `done` and the next append.
        at = value;
        if (unit == value)
            continue;
        std::size_t unit_length = has_at(text, unit, "mks") ? 3 : has_at(text, unit, "ms") ? 2 : 0;
        if (unit_length == 0)
            continue;
        // For "; testing time: 125mks" at the start of a text, `value` is 16 and `unit` is 19. The
        // first 16 bytes are copied, the placeholder follows, and `done` becomes 22, behind the
        // unit.
        out.append(text, done, value - done).append(time_placeholder);
        done = unit + unit_length;
        at = done;
    }
    return out.append(text, done, std::string::npos);
}

// A test case that ran faster than the clock's resolution measures 0 and its line carries no time:
// such a line gets the placeholder too, so that expected files do not depend on the clock.
std::string normalise_untimed_case_lines(std::string const& text) {
    static char const prefix[] = "Leaving test case \"";
    std::string out;
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t const newline = text.find('\n', line);
        // `end` excludes the newline and `next` includes it. On a last line without a newline both
        // are text.size(), so the copy of the line ending adds nothing and the output does not
        // gain a newline.
        std::size_t const end = newline == std::string::npos ? text.size() : newline;
        std::size_t const next = newline == std::string::npos ? text.size() : newline + 1;
        out.append(text, line, end - line);
        // A closing quote as the last character means that no time follows the name; lines with a
        // time end differently and stay as they are.
        if (has_at(text, line, prefix) && end > line && text[end - 1] == '"')
            out.append("; testing time: ").append(time_placeholder);
        out.append(text, end, next - end);
        line = next;
    }
    return out;
}

// "<TestingTime>" digits "</TestingTime>": the digits become the placeholder.
std::string normalise_xml_testing_time(std::string const& text) {
    static char const open[] = "<TestingTime>";
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        std::size_t const value = at + sizeof open - 1;
        std::size_t const end = digits_end(text, value);
        at = value;
        if (end == value || !has_at(text, end, "</TestingTime>"))
            continue;
        out.append(text, done, value - done).append(time_placeholder);
        // Only the digits are skipped; the closing tag is copied by the next append.
        done = end;
    }
    return out.append(text, done, std::string::npos);
}

// Lines that start with a build information label keep the label; the rest of the line becomes
// the placeholder.
std::string normalise_build_lines(std::string const& text) {
    // The padding before the colon is part of the match, so these must agree with the program's
    // output byte for byte. No label is the start of another, so at most one fits a line.
    static char const* const labels[] = {"Platform: ", "Compiler: ", "STL     : ", "Orvel   : "};
    std::string out;
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t const newline = text.find('\n', line);
        std::size_t const end = newline == std::string::npos ? text.size() : newline;
        std::size_t const next = newline == std::string::npos ? text.size() : newline + 1;
        char const* label = nullptr;
        for (char const* candidate : labels)
            if (has_at(text, line, candidate))
                label = candidate;
        if (label != nullptr)
            out.append(label).append(build_placeholder).append(text, end, next - end);
        else
            out.append(text, line, next - line);
        line = next;
    }
    return out;
}

// In every BuildInfo element the values of the attributes platform, compiler, stl and orvel
// become the placeholder.
std::string normalise_build_element(std::string const& text) {
    static char const open[] = "<BuildInfo";
    // The leading space makes the whole attribute name match, not the tail of a longer one.
    static char const* const attributes[] = {" platform=\"", " compiler=\"", " stl=\"", " orvel=\""};
    std::string out = text;
    for (std::size_t at = out.find(open); at != std::string::npos; at = out.find(open, at + 1)) {
        std::size_t const tag_end = out.find('>', at);
        // With no '>' after this point, no later element can be complete either.
        if (tag_end == std::string::npos)
            break;
        // Working on a copy of the tag alone keeps the attribute search from reaching into later
        // elements. Each attribute is looked up afresh because earlier replacements shift the
        // positions.
        std::string element = out.substr(at, tag_end - at);
        for (char const* attribute : attributes) {
            std::size_t const value = element.find(attribute);
            if (value == std::string::npos)
                continue;
            std::size_t const first = value + std::char_traits<char>::length(attribute);
            std::size_t const last = element.find('"', first);
            if (last != std::string::npos)
                element.replace(first, last - first, build_placeholder);
        }
        out.replace(at, tag_end - at, element);
    }
    return out;
}

std::string replace_all(std::string const& text, std::string const& from, char const* to) {
    // An empty `from` would match at `done` without advancing it, and the loop would never end.
    if (from.empty())
        return text;
    std::string out;
    std::size_t done = 0;
    // Searching from `done` in the original text means that inserted text is not scanned again and
    // matches do not overlap.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done).append(to);
        done = at + from.size();
    }
    return out.append(text, done, std::string::npos);
}

// Whether text, from `at` on, holds a decimal number (digits with at most one point) with a digit
// other than 0; `end` gets the position after the number.
bool reads_positive(std::string const& text, std::size_t at, std::size_t& end) {
    // The digits are inspected, not converted, so neither rounding nor overflow can change the
    // answer: "0.050" is positive because of the 5, "0.000" is not. A second point ends the
    // number, and no digits at all gives false.
    bool positive = false;
    bool point = false;
    end = at;
    for (; end < text.size(); ++end) {
        char const c = text[end];
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            positive |= c != '0';
        else
            break;
    }
    return positive;
}

} // namespace

std::string case_time_problems(std::string const& text) {
    std::string problems;
    std::size_t times = 0;
    static char const leaving[] = "Leaving test case \"";
    static char const log_time[] = "; testing time: ";
    for (std::string const& line : split_lines(text)) {
        // rfind with position 0 can match only at the start of the line.
        if (line.rfind(leaving, 0) != 0)
            continue;
        ++times;
        std::size_t const at = line.find(log_time);
        std::size_t end = 0;
        if (at == std::string::npos || !reads_positive(line, at + sizeof log_time - 1, end))
            problems += "no time above zero: " + line + "\n";
    }
    static char const xml_time[] = "<TestingTime>";
    for (std::size_t at = text.find(xml_time); at != std::string::npos; at = text.find(xml_time, at + 1)) {
        ++times;
        std::size_t end = 0;
        if (!reads_positive(text, at + sizeof xml_time - 1, end))
            problems += "<TestingTime> not above zero at byte " + std::to_string(at) + "\n";
    }
    // The trailing space keeps <testcases> from matching.
    static char const junit_case[] = "<testcase ";
    static char const junit_time[] = " time=\"";
    for (std::size_t at = text.find(junit_case); at != std::string::npos;
         at = text.find(junit_case, at + 1)) {
        ++times;
        std::size_t const tag_end = text.find('>', at);
        std::size_t const time = text.find(junit_time, at);
        std::size_t end = 0;
        // The search for the attribute is not bounded by the tag, so a hit behind `tag_end`
        // belongs to something else and counts as missing.
        if (time == std::string::npos || time > tag_end ||
            !reads_positive(text, time + sizeof junit_time - 1, end))
            problems += "<testcase> without a time above zero at byte " + std::to_string(at) + "\n";
    }
    // Without this count, an output that shows no test cases would return an empty text and pass.
    if (times == 0)
        problems += "no test case time in the output\n";
    return problems;
}

// Empty lines in between are kept: "a\n\nb" gives "a", "" and "b", while an empty text gives no
// lines. The runner relies on this for `args`, where an empty line is an empty argument.
std::vector<std::string> split_lines(std::string const& text) {
    std::vector<std::string> lines;
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t newline = text.find('\n', line);
        if (newline == std::string::npos)
            newline = text.size();
        lines.push_back(text.substr(line, newline - line));
        line = newline + 1;
    }
    return lines;
}

std::vector<normalise_rule> parse_normalise_rules(std::string const& text) {
    std::vector<normalise_rule> rules;
    std::vector<std::string> const lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string const& content = lines[i];
        // Counted over all lines, skipped ones included, so that the number matches the file.
        std::string const line_number = std::to_string(i + 1);
        if (content.empty())
            continue;
        // The first tab separates, so the expression cannot hold a literal tab but the replacement
        // can. Nothing after the tab means that matches are deleted.
        std::size_t const tab = content.find('\t');
        if (tab == std::string::npos)
            throw std::runtime_error("line " + line_number + ": expected REGEX<TAB>REPLACEMENT");
        try {
            rules.push_back(
                {std::regex(content.substr(0, tab), std::regex::ECMAScript), content.substr(tab + 1)});
        } catch (std::regex_error const& e) {
            // Rethrown to add the line number, which std::regex_error does not know.
            throw std::runtime_error("line " + line_number + ": invalid regular expression: " + e.what());
        }
    }
    return rules;
}

std::string normalise_builtin(std::string const& text) {
    return normalise_build_element(normalise_build_lines(
        normalise_xml_testing_time(normalise_untimed_case_lines(normalise_testing_time(text)))));
}

std::string normalise(std::string const& text, std::string const& scratch_dir,
                      std::vector<normalise_rule> const& rules) {
    // The scratch directory goes before the rules, so a case's expressions must match "<tmp>",
    // "<T>" and "<build>" instead of the original values.
    std::string out = replace_all(normalise_builtin(text), scratch_dir, scratch_placeholder);
    // Order matters, as each rule sees the result of those before it. The runner puts its source
    // directory rules in front, so a case's own rules see paths already shortened.
    for (normalise_rule const& rule : rules)
        out = std::regex_replace(out, rule.pattern, rule.replacement);
    return out;
}

} // namespace golden
} // namespace orvel
