#ifndef ORVEL_TEST_IMPL_CHECK_ENTRY_IPP
#define ORVEL_TEST_IMPL_CHECK_ENTRY_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_scratch.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstddef>
#include <string>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// A failed check's entry, its texts copied one after another into storage of its own, waiting
// for the message streamed after the check.
struct pending_entry {
    using const_string = unit_test::const_string;

    static constexpr std::size_t most_texts = 10;

    entry_frame frame;
    check_site const* site;
    entry_form form;
    std::size_t text_count;
    bool has_message;
    // The message streamed after the check, given back with the entry.
    message_builder message;
    std::string storage;
    // Where the description, each text and the message end in storage.
    std::size_t ends[most_texts + 2];

    void keep(const_string text, std::size_t index) {
        storage.append(text.begin(), text.size());
        ends[index] = storage.size();
    }
    const_string kept(std::size_t index) const {
        std::size_t const first = index == 0 ? 0 : ends[index - 1];
        return const_string(storage.data() + first, storage.data() + ends[index]);
    }
};

namespace entry_writing {

using unit_test::const_string;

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

// The pieces of each form framed by prefix and suffix, in the order of entry_form. The log message
// and the checkpoint have no framed entry.
struct form_wording {
    piece const* pieces;
    std::size_t piece_count;
};

template <std::size_t N>
constexpr form_wording wording_of(piece const (&pieces)[N]) {
    return {pieces, N};
}

constexpr form_wording wordings[] = {
    wording_of(condition_wording),
    wording_of(message_check_wording),
    wording_of(equality_wording),
    wording_of(closeness_wording),
    wording_of(smallness_wording),
    wording_of(bitwise_wording),
    {nullptr, 0},
    {nullptr, 0},
    wording_of(predicate_call_wording),
    wording_of(range_equality_wording),
    wording_of(decomposed_equality_wording),
    wording_of(matcher_wording),
};
static_assert(sizeof wordings / sizeof wordings[0] == static_cast<std::size_t>(entry_form::none),
              "one wording per written form");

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

using pending_pool = lending_pool<pending_entry>;

unit_test::const_string file_of(check_site const& site) {
    return unit_test::const_string(site.file, site.file_length);
}

// Writes the entry of a check whose outcome was decided and, after a failed critical check, ends
// the test case.
void write_now(entry_frame const& frame, check_site const& site, check_entry const& entry) {
    write_entry(frame, file_of(site), site.line, entry);
    finish_check(frame);
}

// Writes a waiting entry with its note and gives it back to the pool, before the test case may end.
void write_pending(pending_entry* pending, const_string const* note) {
    struct given_back {
        pending_entry* pending;
        ~given_back() {
            pending->message.clear();
            pending_pool::of_this_thread().give_back(pending);
        }
    };
    entry_frame frame;
    {
        given_back const lease{pending};
        const_string texts[pending_entry::most_texts];
        for (std::size_t i = 0; i < pending->text_count; ++i)
            texts[i] = pending->kept(i + 1);
        const_string const message = pending->kept(pending->text_count + 1);
        entry_frame const& kept_frame = pending->frame;
        check_entry entry{pending->form, pending->kept(0), texts, pending->text_count,
                          pending->has_message ? &message : nullptr};
        entry.note = note;
        write_entry(kept_frame, file_of(*pending->site), pending->site->line, entry);
        frame = kept_frame;
    }
    finish_check(frame);
}

} // namespace entry_writing

entry_form form_of(check_type form) {
    switch (form) {
    case ct_condition:
        return entry_form::condition;
    case ct_message_check:
        return entry_form::message_check;
    case ct_equality:
        return entry_form::equality;
    case ct_closeness:
        return entry_form::closeness;
    case ct_smallness:
        return entry_form::smallness;
    case ct_bitwise:
        return entry_form::bitwise;
    case ct_log_message:
        return entry_form::log_message;
    case ct_checkpoint:
        return entry_form::checkpoint;
    case ct_predicate_call:
        return entry_form::predicate_call;
    case ct_range_equality:
        return entry_form::range_equality;
    }
    return entry_form::none;
}

// Reports the outcome to the framework, before anything is written; false when nothing more is to
// be done.
bool decide_outcome(bool holds, tool_level severity, entry_frame& frame) {
    using namespace unit_test;
    if (holds || severity == tl_pass) {
        unit_test::ut_detail::count_check(true);
        frame = {tl_pass, "check ", " passed", level_success};
        return true;
    }
    switch (severity) {
    case tl_warning:
        frame = {tl_warning, "condition ", " is not satisfied", level_warning};
        return true;
    case tl_check:
        unit_test::ut_detail::count_check(false);
        frame = {tl_check, "check ", " failed", level_error};
        return true;
    case tl_critical:
        unit_test::ut_detail::count_check(false);
        frame = {tl_critical, "critical test ", " failed", level_fatal_error};
        return true;
    default:
        unit_test::ut_detail::count_check(false);
        return false;
    }
}

// Writes the entry of a check whose outcome decide_outcome has reported.
void write_entry(entry_frame const& frame, unit_test::const_string source_file, std::size_t source_line,
                 check_entry const& entry) {
    using namespace unit_test;
    if (entry.form == entry_form::none)
        return;
    if (entry.form == entry_form::checkpoint) {
        unit_test_log << log::file(source_file) << log::line(source_line)
                      << log::checkpoint(entry.description);
        return;
    }
    // A failed warning is not counted, so nothing has looked for its test case yet.
    if (entry.form != entry_form::log_message && frame.effective_level == tl_warning)
        ut_detail::require_running_test_case();
    if (entry.form == entry_form::log_message) {
        unit_test_log.begin_entry(source_file, source_line, level_message);
        unit_test_log << entry.description << log::end();
        return;
    }
    unit_test_log.begin_entry(source_file, source_line, frame.entry_level);
    bool const passed = frame.effective_level == tl_pass;
    entry_writing::form_wording const& wording =
        entry_writing::wordings[static_cast<std::size_t>(entry.form)];
    for (std::size_t i = 0; i < wording.piece_count; ++i) {
        entry_writing::piece const& p = wording.pieces[i];
        if (p.when == entry_writing::pw_always || (p.when == entry_writing::pw_passed) == passed)
            entry_writing::write_piece(p, frame, entry);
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
void finish_check(entry_frame const& frame) {
    if (frame.effective_level == tl_critical) {
        unit_test::framework::test_unit_aborted();
        throw execution_aborted();
    }
}

pending_entry* entry_report::write(check_entry const& entry) const {
    using namespace entry_writing;
    using unit_test::const_string;
    if (passed() || entry.text_count > pending_entry::most_texts) {
        write_now(frame_, site_, entry);
        return nullptr;
    }
    pending_entry& pending = *pending_pool::of_this_thread().take();
    pending.frame = frame_;
    pending.site = &site_;
    pending.form = entry.form;
    pending.text_count = entry.text_count;
    pending.has_message = entry.message != nullptr;
    pending.storage.clear();
    pending.keep(entry.description, 0);
    for (std::size_t i = 0; i < entry.text_count; ++i)
        pending.keep(entry.texts[i], i + 1);
    pending.keep(entry.message ? *entry.message : const_string(), entry.text_count + 1);
    return &pending;
}

// Reports the outcome of a check whose texts could not be made because a printer threw; it is
// called while that exception leaves the check, so it must not throw another.
void report_unwound(check_site const& site, bool holds) noexcept {
    try {
        entry_frame frame;
        decide_outcome(holds, site.level, frame);
    } catch (...) {
    }
}

message_builder& check_outcome::message_of(pending_entry& pending) { return pending.message; }

void check_outcome::write_with_message(pending_entry* pending) {
    unit_test::const_string note;
    if (pending->message.has_text())
        note = pending->message.stream().text();
    entry_writing::write_pending(pending, note.is_empty() ? nullptr : &note);
}

// The message threw: the entry is written as it stands, and the exception goes on (a failed
// critical check's case ends by it).
void check_outcome::abandon(pending_entry* pending) noexcept {
    try {
        pending->frame.effective_level = tl_check;
        entry_writing::write_pending(pending, nullptr);
    } catch (...) {
    }
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
