#ifndef ORVEL_TEST_DETAIL_CHECK_ENTRY_HPP
#define ORVEL_TEST_DETAIL_CHECK_ENTRY_HPP

// The entry of a check as the library writes it, and its one writer: check_impl and the report
// functions of the typed checks both decide the outcome, write the entry and end a failed critical
// check through these. Only the library's implementation files include this header.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/predicate_result.hpp>

#include <cstddef>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace test_tools_impl {

// A text of the library's wording, with its length known when the library is compiled.
struct fixed_text {
    template <std::size_t N>
    constexpr fixed_text(char const (&literal)[N]) : text(literal), length(N - 1) {}
    constexpr fixed_text() : text(""), length(0) {}

    unit_test::const_string view() const { return unit_test::const_string(text, length); }

    char const* text;
    std::size_t length;
};

// What a check's outcome and severity make of its entry.
struct entry_frame {
    tool_level effective_level;
    fixed_text prefix;
    fixed_text suffix;
    unit_test::log_level entry_level;
};

// One check as its entry needs it: the form, the description, the form's texts in the order
// check_impl takes them, and the message of the result when it has one.
struct check_entry {
    check_type form;
    unit_test::const_string description;
    unit_test::const_string const* texts;
    std::size_t text_count;
    unit_test::const_string const* message;
    // The message streamed after the check's macro, written after everything else; null when none.
    unit_test::const_string const* note = nullptr;
};

// The wording of a decomposed equality, known to the report functions only.
constexpr check_type ct_decomposed_equality = static_cast<check_type>(ct_range_equality + 1);

// The wording of a matcher's check, known to the report functions only.
constexpr check_type ct_matcher = static_cast<check_type>(ct_range_equality + 2);

// Reports the outcome to the framework, before anything is written; false when nothing more is to
// be done.
bool decide_outcome(bool holds, tool_level severity, entry_frame& frame);

// Writes the entry of a check whose outcome decide_outcome has reported.
void write_entry(entry_frame const& frame, unit_test::const_string source_file, std::size_t source_line,
                 check_entry const& entry);

// The message of a result made by the test program, as its entry's tail; null when it has none.
unit_test::const_string const* message_of(predicate_result const& outcome, unit_test::const_string& text);

// Ends the test case after a failed critical check.
void finish(entry_frame const& frame);

} // namespace test_tools_impl
} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
