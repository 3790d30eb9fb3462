#ifndef ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP

#include <orvel/test/detail/log_state.hpp>

#include <orvel/test/detail/ended_context.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/detail/passed_check_log.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

namespace orvel {
namespace unit_test {

namespace ut_detail {

entry_value_collector::~entry_value_collector() {
    if (last_)
        unit_test_log << log::end();
}

entry_value_collector entry_value_collector::operator<<(const_string value) {
    unit_test_log << value;
    last_ = false;
    return entry_value_collector();
}

entry_value_collector entry_value_collector::operator<<(log::checkpoint const& cp) {
    unit_test_log << cp;
    last_ = false;
    return entry_value_collector();
}

} // namespace ut_detail

void unit_test_log_t::test_start(unsigned long case_count) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    ut_detail::logging::release_composed(s);
    std::ostream& os = ut_detail::logging::composing_stream(s);
    s.formatter.log_start(os, case_count);
    if (runtime_config::show_build_info())
        s.formatter.log_build_info(os);
    s.set_entry_open(false);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

void unit_test_log_t::test_finish() {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    ut_detail::logging::release_composed(s);
    s.formatter.log_finish(ut_detail::logging::composing_stream(s));
    ut_detail::logging::write_record(s);
}

void unit_test_log_t::test_aborted() {
    ut_detail::fixed_place_data const place = ut_detail::fixed_place_of(ut_detail::fixed_place::test_aborted);
    *this << log::begin() << log::file(place.file) << log::line(place.line) << level_message
          << const_string("Test is aborted") << log::end();
}

void unit_test_log_t::test_unit_start(test_unit const& tu) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    s.unit_contexts.push_back(ut_detail::context_scope::innermost());
    ut_detail::forget_ended_context();
    if (s.threshold > level_test_suite)
        return;
    ut_detail::logging::holding const held(s);
    s.formatter.test_unit_start(ut_detail::logging::prepare_record(s), tu);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

// A body that the execution monitor left by a jump leaves its context scopes behind; the unit's end
// forgets them.
void unit_test_log_t::test_unit_finish(test_unit const& tu, unsigned long elapsed) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    if (!s.unit_contexts.empty()) {
        ut_detail::context_scope::resume_at(s.unit_contexts.back());
        s.unit_contexts.pop_back();
    }
    ut_detail::forget_ended_context();
    if (s.threshold > level_test_suite)
        return;
    ut_detail::logging::holding const held(s);
    s.last_checkpoint.clear();
    s.formatter.test_unit_finish(ut_detail::logging::prepare_record(s), tu, elapsed);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

void unit_test_log_t::test_unit_skipped(test_unit const& tu) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    if (s.threshold > level_test_suite)
        return;
    ut_detail::logging::holding const held(s);
    s.formatter.test_unit_skipped(ut_detail::logging::prepare_record(s), tu);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

void unit_test_log_t::test_case_skipped(test_case const& tc, const_string reason, const_string file,
                                        unsigned long line) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    if (s.threshold > level_test_suite)
        return;
    ut_detail::logging::holding const held(s);
    log_entry_data place;
    place.file_name = file;
    place.line_number = line;
    place.entry_level = level_test_suite;
    s.formatter.test_case_skipped(ut_detail::logging::prepare_record(s), tc, place, reason);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

void unit_test_log_t::exception_caught(execution_exception const& ex) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    if (s.threshold > ut_detail::logging::level_of_error(ex.kind))
        return;
    ut_detail::logging::holding const held(s);
    const_string lines[32];
    std::size_t const count = ut_detail::ended_context_count(ut_detail::context_scope::innermost());
    for (std::size_t i = 0; i < count && i < 32; ++i)
        lines[i] = ut_detail::ended_context_line(i);
    s.formatter.next_exception_level(ut_detail::logging::level_of_error(ex.kind));
    s.formatter.log_exception_with_context(ut_detail::logging::prepare_record(s),
                                           ut_detail::logging::checkpoint_for_report(s), ex.explanation,
                                           lines, count < 32 ? count : 32);
    ut_detail::logging::write_record(s);
    s.lock.give_back();
}

void unit_test_log_t::set_stream(std::ostream& os) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    if (s.entry_open)
        return;
    ut_detail::logging::release_composed(s);
    s.saved_stream_format.reset(os);
    s.output_stream = &os;
    s.colors_known = false;
}

void unit_test_log_t::set_threshold_level(log_level l) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    if (s.entry_open || l == level_invalid)
        return;
    s.set_threshold(l);
}

void unit_test_log_t::set_format(output_format f) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    {
        ut_detail::logging::holding const held(s);
        if (s.entry_open)
            return;
    }
    if (f == output_plain)
        set_formatter(new output::compiler_log_formatter);
    else
        set_formatter(new output::xml_log_formatter);
}

// What the old formatter composed of an open entry stays; the new one continues it.
void unit_test_log_t::set_formatter(unit_test_log_formatter* formatter) {
    if (!formatter)
        return;
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    s.formatter.set_formatter(formatter);
}

unit_test_log_formatter* unit_test_log_t::current_formatter() const {
    return &ut_detail::logging::s_log_impl().formatter.formatter();
}

log_level unit_test_log_t::threshold_level() const { return ut_detail::logging::s_log_impl().threshold; }

unit_test_log_t& unit_test_log_t::operator<<(log::begin const&) {
    ut_detail::logging::begin_entry(ut_detail::logging::s_log_impl());
    return *this;
}

// The file name is copied as log::file copies it; the noted place of a passed check has just been
// dropped with the rest of the entry, so the entry is set as it stands.
void unit_test_log_t::begin_entry(const_string file_name, unsigned long line_number, log_level l) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::begin_entry(s);
    s.own_file_name(file_name);
    s.current_entry.line_number = line_number;
    s.current_entry.entry_level = l;
}

unit_test_log_t& unit_test_log_t::operator<<(log::end const&) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    {
        ut_detail::logging::holding const held(s);
        ut_detail::logging::end_open_entry(s);
    }
    s.lock.give_back();
    return *this;
}

// The name is copied at once: the text given may not outlive the statement that gave it.
unit_test_log_t& unit_test_log_t::operator<<(log::file const& f) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    s.entry();
    s.own_file_name(f.name);
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::line const& l) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    s.entry().line_number = l.number;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::checkpoint const& cp) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    log_entry_data const& entry = s.entry();
    ut_detail::logging::keep_unix_path(s.last_checkpoint.file_name, entry.file_name);
    s.last_checkpoint.line_number = entry.line_number;
    s.last_checkpoint.message_text.assign(cp.message.begin(), cp.message.end());
    s.checkpoint_case = ut_detail::current_case_id();
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log_level l) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    s.entry().entry_level = l;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(const_string value) {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const held(s);
    if (s.entry().entry_level < s.threshold || value.is_empty())
        return *this;
    if (s.entry_open || ut_detail::logging::open_entry(s))
        s.formatter.log_entry_value(ut_detail::logging::composing_stream(s), value);
    return *this;
}

ut_detail::entry_value_collector unit_test_log_t::operator()(log_level l) {
    *this << l;
    return ut_detail::entry_value_collector();
}

void unit_test_log_t::unwritten_entry(const_string file_name, unsigned long line_number, log_level l) {
    ut_detail::logging::note_unwritten_entry(ut_detail::logging::s_log_impl(), file_name, line_number, l);
}

char set_unix_slash(char c) { return c == '\\' ? '/' : c; }

void unit_test_log_formatter::log_start(std::ostream&, unsigned long) {}
void unit_test_log_formatter::log_finish(std::ostream&) {}
void unit_test_log_formatter::log_build_info(std::ostream&) {}
void unit_test_log_formatter::test_unit_start(std::ostream&, test_unit const&) {}
void unit_test_log_formatter::test_unit_finish(std::ostream&, test_unit const&, unsigned long) {}
void unit_test_log_formatter::test_unit_skipped(std::ostream&, test_unit const&) {}
void unit_test_log_formatter::test_case_skipped(std::ostream& os, test_unit const& tc, log_entry_data const&,
                                                const_string) {
    test_unit_skipped(os, tc);
}
void unit_test_log_formatter::log_entry_context(std::ostream&, const_string) {}

void unit_test_log_formatter::log_exception_with_context(std::ostream& os,
                                                         log_checkpoint_data const& checkpoint,
                                                         const_string reason_text, const_string const*,
                                                         std::size_t) {
    log_exception(os, checkpoint, reason_text);
}
bool unit_test_log_formatter::flushes_lines() const { return true; }

namespace ut_detail {

bool passed_check_log::drops() {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const scope(s);
    return s.threshold > level_success;
}

bool passed_check_log::quiet() {
    ut_detail::logging::log_state& s = ut_detail::logging::s_log_impl();
    ut_detail::logging::holding const scope(s);
    return !s.entry_open && s.threshold > level_success;
}

// When quiet, the record exists and no lock is taken: the format is written back only where a
// test body changed it, and the place is the thread's own.
void passed_check_log::take(test_tools::tt_detail::check_site const& site, bool quiet) {
    if (!quiet) {
        unit_test_log_t::instance().unwritten_entry(const_string(site.file, site.file_length), site.line,
                                                    level_success);
        return;
    }
    ut_detail::logging::log_state::note_passed_check(site);
    put_back_log_format();
}

// Called while the fast path is open, which needs the log's record made.
void put_back_log_format() { ut_detail::logging::s_log_made_state->saved_stream_format.reapply(); }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
