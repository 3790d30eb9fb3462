#ifndef ORVEL_TEST_IMPL_CHECK_ENTRY_IPP
#define ORVEL_TEST_IMPL_CHECK_ENTRY_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_scratch.hpp>
#include <orvel/test/detail/entry_wording.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/log_state.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstddef>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {

using unit_test::ut_detail::entry_values;

// A failed check's entry, its values copied one after another into storage of its own, waiting
// for the message streamed after the check.
struct pending_entry {
    entry_frame frame;
    check_site const* site;
    entry_form form;
    // The message streamed after the check, given back with the entry.
    message_builder message;
    unit_test::ut_detail::text_buffer storage;
    // Where each value ends in storage.
    std::vector<std::size_t> ends;

    // Empties the entry for values to be added.
    void clear() {
        storage.clear();
        ends.clear();
    }
    void add(unit_test::const_string text) {
        if (!text.is_empty()) {
            storage.append(text.begin(), text.size());
            ends.push_back(storage.size());
        }
    }
    // The kept values, valid until the storage next changes.
    void kept(entry_values& values) const {
        char const* const at = storage.view().begin();
        std::size_t const in_place = ends.size() < entry_values::most ? ends.size() : entry_values::most;
        std::size_t first = 0;
        for (std::size_t i = 0; i < in_place; ++i) {
            values.first[i] = at + first;
            values.last[i] = at + ends[i];
            first = ends[i];
        }
        values.count = in_place;
        for (std::size_t i = in_place; i < ends.size(); ++i) {
            values.add(unit_test::const_string(at + first, at + ends[i]));
            first = ends[i];
        }
        values.adjacent = true;
    }
};

namespace entry_writing {

using unit_test::const_string;

// The gathering below adds the values to a sink: the views of an entry written at once, or the
// copies a pending entry keeps.

// The expressions (first of each pair) or the values (second) of a predicate call's arguments.
template <typename Sink>
void add_argument_list(check_entry const& entry, std::size_t first, Sink& values) {
    for (std::size_t i = first; i < entry.text_count; i += 2) {
        if (i > first)
            values.add(const_string(", ", 2));
        values.add(entry.texts[i]);
    }
}

template <typename Sink>
void add_piece(piece const& p, entry_frame const& frame, check_entry const& entry, Sink& values) {
    switch (p.kind) {
    case pk_literal:
        values.add(p.literal.view());
        break;
    case pk_prefix:
        values.add(frame.prefix.view());
        break;
    case pk_suffix:
        values.add(frame.suffix.view());
        break;
    case pk_description:
        values.add(entry.description);
        break;
    case pk_text:
        if (p.index < entry.text_count)
            values.add(entry.texts[p.index]);
        break;
    case pk_expressions:
        add_argument_list(entry, 0, values);
        break;
    case pk_values:
        add_argument_list(entry, 1, values);
        break;
    }
}

// Whether the form's entry is framed by a wording; the others are their description alone.
bool framed(entry_form form) {
    return form != entry_form::checkpoint && form != entry_form::log_message && form != entry_form::none;
}

// The values of a check's entry: the wording of its form, then its message and its note.
template <typename Sink>
void gather(entry_frame const& frame, check_entry const& entry, Sink& values) {
    if (!framed(entry.form)) {
        values.add(entry.description);
        return;
    }
    std::size_t const outcome = frame.effective_level == tl_pass ? 1 : 0;
    form_wording const& wording = wordings[static_cast<std::size_t>(entry.form)];
    piece const* const pieces = wording.pieces[outcome];
    for (std::size_t i = 0; i < wording.piece_count[outcome]; ++i)
        add_piece(pieces[i], frame, entry, values);
    if (entry.message) {
        values.add(const_string(". ", 2));
        values.add(*entry.message);
    }
    if (entry.note) {
        values.add(const_string(". ", 2));
        values.add(*entry.note);
    }
}

// Writes the entry of a check whose outcome decide_outcome has reported, its values gathered.
void write_gathered(entry_frame const& frame, entry_form form, const_string source_file,
                    std::size_t source_line, entry_values const& values) {
    using namespace unit_test;
    switch (form) {
    case entry_form::none:
        return;
    case entry_form::checkpoint:
        unit_test_log << log::file(source_file) << log::line(source_line)
                      << log::checkpoint(values.count ? values[0] : const_string());
        return;
    case entry_form::log_message:
        ut_detail::logging::write_whole_entry(ut_detail::logging::s_log_impl(), source_file, source_line,
                                              level_message, values);
        return;
    default:
        break;
    }
    // A failed warning is not counted, so nothing has looked for its test case yet.
    if (frame.effective_level == tl_warning)
        ut_detail::require_running_test_case();
    ut_detail::logging::write_whole_entry(ut_detail::logging::s_log_impl(), source_file, source_line,
                                          frame.entry_level, values);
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
        if (note && framed(pending->form)) {
            pending->add(const_string(". ", 2));
            pending->add(*note);
        }
        entry_values values;
        pending->kept(values);
        write_gathered(pending->frame, pending->form, file_of(*pending->site), pending->site->line, values);
        frame = pending->frame;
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
    entry_values values;
    entry_writing::gather(frame, entry, values);
    entry_writing::write_gathered(frame, entry.form, source_file, source_line, values);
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
    if (passed()) {
        write_now(frame_, site_, entry);
        return nullptr;
    }
    pending_entry& pending = *pending_pool::of_this_thread().take();
    pending.frame = frame_;
    pending.site = &site_;
    pending.form = entry.form;
    pending.clear();
    gather(frame_, entry, pending);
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
