#ifndef ORVEL_TEST_DETAIL_CHECK_ENTRY_HPP
#define ORVEL_TEST_DETAIL_CHECK_ENTRY_HPP

// The entry of a check as the library writes it, and its one writer. Every check, check_impl's
// and the typed checks' reports alike, opens with entry_report (the outcome told to the framework
// before anything is printed), composes its texts and hands them to write(): a passed check's
// entry is written at once, a failed one's is kept until the message streamed after its macro is
// known. Only the library's implementation files include this header.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/check_message.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/predicate_result.hpp>

#include <cstddef>

namespace orvel {
namespace test_tools {
namespace tt_detail {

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

// The wording of an entry: the ten forms a check_type names, in its order, the two the typed
// checks add (an equality written as a condition, a value checked by a matcher), and none for a
// check_type outside the named ones, which is counted but writes nothing.
enum class entry_form : unsigned char {
    condition,
    message_check,
    equality,
    closeness,
    smallness,
    bitwise,
    log_message,
    checkpoint,
    predicate_call,
    range_equality,
    decomposed_equality,
    matcher,
    none
};

// The wording of a check_type.
entry_form form_of(check_type form);

// One check as its entry needs it: the form, the description, the form's texts in the order
// check_impl takes them, and the message of the result when it has one.
struct check_entry {
    entry_form form;
    unit_test::const_string description;
    unit_test::const_string const* texts;
    std::size_t text_count;
    unit_test::const_string const* message;
    // The message streamed after the check's macro, written after everything else; null when none.
    unit_test::const_string const* note = nullptr;
};

// Reports the outcome to the framework, before anything is written; false when nothing more is to
// be done.
bool decide_outcome(bool holds, tool_level severity, entry_frame& frame);

// Writes the entry of a check whose outcome decide_outcome has reported.
void write_entry(entry_frame const& frame, unit_test::const_string source_file, std::size_t source_line,
                 check_entry const& entry);

// The message of a result made by the test program, as its entry's tail; null when it has none.
unit_test::const_string const* message_of(predicate_result const& outcome, unit_test::const_string& text);

// Ends the test case after a failed critical check.
void finish_check(entry_frame const& frame);

// Reports the outcome of a check whose texts could not be made because a printer threw; it is
// called while that exception leaves the check, so it throws nothing itself.
void report_unwound(check_site const& site, bool holds) noexcept;

// The opening every report shares: the check's outcome told to the framework first, so that a
// printer that throws while the texts are composed leaves the failure counted; then write() keeps
// or writes the entry. False (nothing to write) for a failure at a severity outside the named ones.
class entry_report {
public:
    entry_report(bool holds, check_site const& site)
        : site_(site), open_(decide_outcome(holds, site.level, frame_)) {}
    entry_report(entry_report const&) = delete;
    entry_report& operator=(entry_report const&) = delete;

    explicit operator bool() const { return open_; }
    bool passed() const { return frame_.effective_level == tl_pass; }

    // A passed check's entry is written now and null returned; a failed check's entry is copied
    // and returned, to be written by its check_outcome with the message streamed after the macro.
    pending_entry* write(check_entry const& entry) const;

private:
    check_site const& site_;
    entry_frame frame_;
    bool open_;
};

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
