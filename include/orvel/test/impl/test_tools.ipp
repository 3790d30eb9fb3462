#ifndef ORVEL_TEST_IMPL_TEST_TOOLS_IPP
#define ORVEL_TEST_IMPL_TEST_TOOLS_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// The stream of a message shared by copies of a result, and the number of copies that hold it.
struct message_slot {
    std::atomic<long> holders{1};
    std::optional<wrap_stringstream> stream;
};

namespace test_tools_impl {

// A piece of an entry's wording: a fixed text, the frame's prefix or suffix, the description, one
// of the form's texts, or the argument expressions or values of a predicate call; written always,
// only when the check passed, or only when it failed.
enum piece_kind : unsigned char {
    pk_literal,
    pk_prefix,
    pk_suffix,
    pk_description,
    pk_text,
    pk_expressions,
    pk_values
};
enum piece_when : unsigned char { pw_always, pw_passed, pw_failed };

struct piece {
    piece_when when;
    piece_kind kind;
    unsigned char index;
    fixed_text literal;
};

template <std::size_t N>
constexpr piece literal(char const (&text)[N], piece_when when = pw_always) {
    return {when, pk_literal, 0, text};
}
constexpr piece text(unsigned char index, piece_when when = pw_always) { return {when, pk_text, index, {}}; }
constexpr piece prefix{pw_always, pk_prefix, 0, {}};
constexpr piece suffix{pw_always, pk_suffix, 0, {}};
constexpr piece description{pw_always, pk_description, 0, {}};

constexpr piece condition_wording[] = {prefix, description, suffix};
constexpr piece message_check_wording[] = {
    {pw_passed, pk_prefix, 0, {}}, literal("'", pw_passed),       {pw_passed, pk_description, 0, {}},
    literal("'", pw_passed),       {pw_passed, pk_suffix, 0, {}}, {pw_failed, pk_description, 0, {}}};
constexpr piece equality_wording[] = {prefix,
                                      text(0),
                                      literal(" == "),
                                      text(2),
                                      suffix,
                                      literal(" [", pw_failed),
                                      text(1, pw_failed),
                                      literal(" != ", pw_failed),
                                      text(3, pw_failed),
                                      literal("]", pw_failed)};
constexpr piece closeness_wording[] = {literal("difference between "),
                                       text(0),
                                       literal("{"),
                                       text(1),
                                       literal("}"),
                                       literal(" and "),
                                       text(2),
                                       literal("{"),
                                       text(3),
                                       literal("}"),
                                       literal(" exceeds ", pw_failed),
                                       literal(" doesn't exceed ", pw_passed),
                                       text(5),
                                       literal("%")};
constexpr piece smallness_wording[] = {literal("absolute value of "),
                                       text(0),
                                       literal("{"),
                                       text(1),
                                       literal("}"),
                                       literal(" exceeds ", pw_failed),
                                       literal(" doesn't exceed ", pw_passed),
                                       text(3)};
constexpr piece bitwise_wording[] = {prefix, text(0), literal(" =.= "), text(1), suffix};
constexpr piece predicate_call_wording[] = {prefix,
                                            description,
                                            literal("( "),
                                            {pw_always, pk_expressions, 0, {}},
                                            literal(" )"),
                                            suffix,
                                            literal(" for ( ", pw_failed),
                                            {pw_failed, pk_values, 0, {}},
                                            literal(" )", pw_failed)};
// An equality written as a condition: its text, then the values as ORVEL_CHECK_EQUAL shows them.
constexpr piece decomposed_equality_wording[] = {prefix,
                                                 description,
                                                 suffix,
                                                 literal(" [", pw_failed),
                                                 text(1, pw_failed),
                                                 literal(" != ", pw_failed),
                                                 text(3, pw_failed),
                                                 literal("]", pw_failed)};
// A value checked by a matcher: the value's expression and the matcher's description as one
// text, then the value when it failed.
constexpr piece matcher_wording[] = {
    prefix, description, suffix, literal(" [", pw_failed), text(0, pw_failed), literal("]", pw_failed)};
constexpr piece range_equality_wording[] = {prefix,  literal("{ "),       text(0), literal(", "),
                                            text(1), literal(" } == { "), text(2), literal(", "),
                                            text(3), literal(" }"),       suffix};

// The wording of each form framed by prefix and suffix, and the number of texts check_impl takes
// for it (a predicate call takes two per argument). The log message and the checkpoint have no
// framed entry.
struct form_wording {
    piece const* pieces;
    std::size_t piece_count;
    std::size_t text_count;
};

template <std::size_t N>
constexpr form_wording wording_of(piece const (&pieces)[N], std::size_t text_count) {
    return {pieces, N, text_count};
}

constexpr form_wording wordings[] = {
    wording_of(condition_wording, 0),
    wording_of(message_check_wording, 0),
    wording_of(equality_wording, 4),
    wording_of(closeness_wording, 6),
    wording_of(smallness_wording, 4),
    wording_of(bitwise_wording, 2),
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    wording_of(predicate_call_wording, 0),
    wording_of(range_equality_wording, 4),
    wording_of(decomposed_equality_wording, 4),
    wording_of(matcher_wording, 1),
};

bool is_known_form(check_type form) { return form >= ct_condition && form <= ct_range_equality; }
bool is_written_form(check_type form) {
    return is_known_form(form) || form == ct_decomposed_equality || form == ct_matcher;
}

// The number of texts check_impl takes for a form.
std::size_t text_count_of(check_type form, std::size_t arg_count) {
    return form == ct_predicate_call ? 2 * arg_count : wordings[form].text_count;
}

// The expressions (first of each pair) or the values (second) of a predicate call's arguments.
void write_argument_list(check_entry const& entry, std::size_t first) {
    auto& log = unit_test::unit_test_log;
    for (std::size_t i = first; i < entry.text_count; i += 2) {
        if (i > first)
            log << unit_test::const_string(", ", 2);
        log << entry.texts[i];
    }
}

void write_piece(piece const& p, entry_frame const& frame, check_entry const& entry) {
    using unit_test::const_string;
    auto& log = unit_test::unit_test_log;
    switch (p.kind) {
    case pk_literal:
        log << p.literal.view();
        break;
    case pk_prefix:
        log << frame.prefix.view();
        break;
    case pk_suffix:
        log << frame.suffix.view();
        break;
    case pk_description:
        log << entry.description;
        break;
    case pk_text:
        log << (p.index < entry.text_count ? entry.texts[p.index] : const_string());
        break;
    case pk_expressions:
        write_argument_list(entry, 0);
        break;
    case pk_values:
        write_argument_list(entry, 1);
        break;
    }
}

// A check counts for the running test case, from whichever thread it is made; one made outside
// any test case ends the process.
void count_assertion(bool passed) { unit_test::ut_detail::count_check(passed); }

// Reports the outcome to the framework, before anything is written; false when nothing more is to
// be done.
bool decide_outcome(bool holds, tool_level severity, entry_frame& frame) {
    using namespace unit_test;
    if (holds || severity == tl_pass) {
        count_assertion(true);
        frame = {tl_pass, "check ", " passed", level_success};
        return true;
    }
    switch (severity) {
    case tl_warning:
        frame = {tl_warning, "condition ", " is not satisfied", level_warning};
        return true;
    case tl_check:
        count_assertion(false);
        frame = {tl_check, "check ", " failed", level_error};
        return true;
    case tl_critical:
        count_assertion(false);
        frame = {tl_critical, "critical test ", " failed", level_fatal_error};
        return true;
    default:
        count_assertion(false);
        return false;
    }
}

// Writes the entry of a check whose outcome decide_outcome has reported.
void write_entry(entry_frame const& frame, unit_test::const_string source_file, std::size_t source_line,
                 check_entry const& entry) {
    using namespace unit_test;
    if (!is_written_form(entry.form))
        return;
    if (entry.form == ct_checkpoint) {
        unit_test_log << log::file(source_file) << log::line(source_line)
                      << log::checkpoint(entry.description);
        return;
    }
    // A failed warning is not counted, so nothing has looked for its test case yet.
    if (entry.form != ct_log_message && frame.effective_level == tl_warning)
        ut_detail::require_running_test_case();
    if (entry.form == ct_log_message) {
        unit_test_log.begin_entry(source_file, source_line, level_message);
        unit_test_log << entry.description << log::end();
        return;
    }
    unit_test_log.begin_entry(source_file, source_line, frame.entry_level);
    bool const passed = frame.effective_level == tl_pass;
    form_wording const& wording = wordings[entry.form];
    for (std::size_t i = 0; i < wording.piece_count; ++i) {
        piece const& p = wording.pieces[i];
        if (p.when == pw_always || (p.when == pw_passed) == passed)
            write_piece(p, frame, entry);
    }
    if (entry.message)
        unit_test_log << const_string(". ", 2) << *entry.message;
    if (entry.note)
        unit_test_log << const_string(". ", 2) << *entry.note;
    unit_test_log << log::end();
}

// The message of a result made by the test program, as its entry's tail; null when it has none.
unit_test::const_string const* message_of(predicate_result const& outcome, unit_test::const_string& text) {
    wrap_stringstream* const stream = outcome.message_stream();
    if (!stream)
        return nullptr;
    text = stream->text();
    return &text;
}

// Ends the test case after a failed critical check.
void finish(entry_frame const& frame) {
    if (frame.effective_level == tl_critical) {
        unit_test::framework::test_unit_aborted();
        throw execution_aborted();
    }
}

// The texts of a check_impl call, taken from its variable arguments once; a few live here, more
// on the heap.
class unpacked_texts {
public:
    unpacked_texts(std::size_t count, va_list& args) : count_(count) {
        if (count > sizeof small_ / sizeof small_[0]) {
            large_.resize(count);
            texts_ = large_.data();
        }
        for (std::size_t i = 0; i < count; ++i)
            texts_[i] = unit_test::const_string(va_arg(args, char const*));
    }

    unit_test::const_string const* texts() const { return texts_; }
    std::size_t count() const { return count_; }

private:
    unit_test::const_string small_[10];
    std::vector<unit_test::const_string> large_;
    unit_test::const_string* texts_ = small_;
    std::size_t count_;
};

} // namespace test_tools_impl

wrap_stringstream* shared_message::get() const { return slot_ && slot_->stream ? &*slot_->stream : nullptr; }

wrap_stringstream& shared_message::get_or_create() {
    if (!slot_)
        slot_ = new message_slot;
    if (!slot_->stream)
        slot_->stream.emplace();
    return *slot_->stream;
}

message_slot* shared_message::share() const {
    if (!slot_)
        slot_ = new message_slot;
    slot_->holders.fetch_add(1, std::memory_order_relaxed);
    return slot_;
}

// The incoming slot is taken first: release() would drop it when other is this object.
shared_message& shared_message::operator=(shared_message const& other) {
    message_slot* const incoming = other.share();
    if (slot_)
        release();
    slot_ = incoming;
    return *this;
}

shared_message& shared_message::operator=(shared_message&& other) noexcept {
    if (this != &other) {
        if (slot_)
            release();
        slot_ = other.slot_;
        other.slot_ = nullptr;
    }
    return *this;
}

void shared_message::release() {
    if (slot_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete slot_;
    slot_ = nullptr;
}

void check_impl(predicate_result const& outcome, wrap_stringstream& description,
                unit_test::const_string source_file, unsigned int source_line, tool_level severity,
                check_type form, unsigned int arg_count, ...) {
    using namespace test_tools_impl;
    entry_frame frame;
    if (!decide_outcome(outcome.holds(), severity, frame))
        return;
    if (is_known_form(form)) {
        va_list args;
        va_start(args, arg_count);
        unpacked_texts const texts(text_count_of(form, arg_count), args);
        va_end(args);
        unit_test::const_string message;
        bool const described = form == ct_condition || form == ct_message_check || form == ct_log_message ||
                               form == ct_checkpoint || form == ct_predicate_call;
        write_entry(frame, source_file, source_line,
                    {form,
                     described ? unit_test::const_string(description.text()) : unit_test::const_string(),
                     texts.texts(), texts.count(), message_of(outcome, message)});
    }
    finish(frame);
}

predicate_result equal_impl(char const* lhs, char const* rhs) {
    return predicate_result(lhs && rhs ? std::strcmp(lhs, rhs) == 0 : lhs == rhs);
}

predicate_result equal_impl(wchar_t const* lhs, wchar_t const* rhs) {
    return predicate_result(lhs && rhs ? std::wcscmp(lhs, rhs) == 0 : lhs == rhs);
}

bool is_defined_impl(unit_test::const_string name, unit_test::const_string expansion) {
    return expansion.trim_left(2) != name;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
