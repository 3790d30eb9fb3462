#ifndef ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/format_state_saver.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace orvel {
namespace unit_test {

namespace {

// The output stream's format flags, precision and width as its saver remembered them, with the
// stream held as std::ios_base, so that putting them back before every entry needs no conversion
// through the stream's virtual base.
struct log_stream_format {
    explicit log_stream_format(std::ios_base& os)
        : stream(&os), flags(os.flags()), precision(os.precision()), width(os.width()) {}

    void reapply() const {
        stream->flags(flags);
        stream->precision(precision);
        stream->width(width);
    }

    std::ios_base* stream;
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
};

struct log_state;

// The state record once it is made and until it is destroyed, for the operations a passing check
// calls, which then need not go through the guarded creation of s_log_impl().
log_state* s_log_made_state = nullptr;

struct log_state {
    log_state()
        : output_stream(&std::cout), saved_stream_format(new format_state_saver(std::cout)),
          stream_format(std::cout), formatter(new output::compiler_log_formatter) {
        s_log_made_state = this;
    }
    log_state(log_state const&) = delete;
    log_state& operator=(log_state const&) = delete;
    ~log_state() {
        s_log_made_state = nullptr;
        ut_detail::invalidate_fast_pass();
    }

    // threshold and entry_open change only through these two, which tell the fast path when whether
    // a passed check's entry is dropped may have changed.
    void set_threshold(log_level l) {
        if (l != threshold)
            ut_detail::invalidate_fast_pass();
        threshold = l;
    }
    void set_entry_open(bool open) {
        if (open != entry_open)
            ut_detail::invalidate_fast_pass();
        entry_open = open;
    }

    // The current entry, with the place of a passed check that only noted its site put into it first.
    log_entry_data& entry() {
        if (noted_site) {
            current_entry.file_name = const_string(noted_site->file, noted_site->file_length);
            current_entry.line_number = noted_site->line;
            current_entry.entry_level = level_success;
            noted_site = nullptr;
        }
        return current_entry;
    }
    // For the callers that set the whole entry.
    log_entry_data& entry_to_replace() {
        noted_site = nullptr;
        return current_entry;
    }
    // The whole entry set to the place of a passed check at this static site, when next read.
    void note_passed_check(test_tools::tt_detail::check_site const& site) { noted_site = &site; }

    std::ostream* output_stream;
    // Writes the stream's format back when the stream is replaced and at exit.
    std::unique_ptr<format_state_saver> saved_stream_format;
    // The same format, taken from the stream at the same moment; what every entry reapplies.
    log_stream_format stream_format;
    log_level threshold = level_error;
    std::unique_ptr<unit_test_log_formatter> formatter;
    bool entry_open = false;
    // Read and written through entry(), entry_to_replace() and note_passed_check() only.
    log_entry_data current_entry;
    // The static site of a passed check whose place current_entry should hold, or null.
    test_tools::tt_detail::check_site const* noted_site = nullptr;
    log_checkpoint_data last_checkpoint;
    // The slash-normalised file name of the open entry; current_entry.file_name views it then.
    std::string entry_file_name;
};

log_state& s_log_impl() {
    static log_state the_state;
    return the_state;
}

void log_assign_unix_path(std::string& target, const_string path) {
    target.assign(path.begin(), path.end());
    for (char& c : target)
        c = set_unix_slash(c);
}

// The same, but the copy is made again only when the name differs from the one converted last, as
// the file of one check after another seldom does (a name with a backslash always differs).
void log_keep_unix_path(std::string& target, const_string path) {
    if (path.size() != target.size() || std::memcmp(path.begin(), target.data(), path.size()) != 0)
        log_assign_unix_path(target, path);
}

// The kind a formatter sees for an entry level; false for the levels that have none.
bool log_entry_kind_of(log_level l, unit_test_log_formatter::log_entry_types& kind) {
    switch (l) {
    case level_success:
        kind = unit_test_log_formatter::entry_info;
        return true;
    case level_message:
        kind = unit_test_log_formatter::entry_message;
        return true;
    case level_warning:
        kind = unit_test_log_formatter::entry_warning;
        return true;
    case level_error:
    case level_cpp_exception:
    case level_system_error:
        kind = unit_test_log_formatter::entry_error;
        return true;
    case level_fatal_error:
        kind = unit_test_log_formatter::entry_fatal_error;
        return true;
    default:
        return false;
    }
}

void log_end_open_entry(log_state& s) {
    if (s.entry_open)
        s.formatter->log_entry_finish(*s.output_stream);
    s.set_entry_open(false);
}

// Before a unit line or an exception report: the open entry ends and the stream gets back the
// format it had when it was set, so that a test body's manipulators do not change how the log
// writes its numbers.
void log_prepare_record(log_state& s) {
    log_end_open_entry(s);
    s.stream_format.reapply();
}

// What "begin, file, line, level, values below the threshold, end" leaves behind when no entry is
// open.
void log_note_unwritten_entry_when_closed(log_state& s, const_string const& file_name,
                                          unsigned long line_number, log_level l) {
    s.stream_format.reapply();
    log_entry_data& entry = s.entry_to_replace();
    entry.file_name = file_name;
    entry.line_number = line_number;
    entry.entry_level = l;
}

void log_note_unwritten_entry(log_state& s, const_string file_name, unsigned long line_number, log_level l) {
    if (s.entry_open)
        log_end_open_entry(s);
    log_note_unwritten_entry_when_closed(s, file_name, line_number, l);
}

log_level log_level_of_error(execution_error code) {
    if (code <= execution_error::error_cpp_exception)
        return level_cpp_exception;
    if (code <= execution_error::error_timeout)
        return level_system_error;
    return level_fatal_error;
}

} // namespace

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
    log_state& s = s_log_impl();
    s.formatter->log_start(*s.output_stream, case_count);
    if (runtime_config::show_build_info())
        s.formatter->log_build_info(*s.output_stream);
    s.set_entry_open(false);
}

void unit_test_log_t::test_finish() {
    log_state& s = s_log_impl();
    s.formatter->log_finish(*s.output_stream);
}

void unit_test_log_t::test_aborted() {
    *this << log::begin() << log::file("orvel/test/impl/unit_test_log.ipp") << log::line(161) << level_message
          << const_string("Test is aborted") << log::end();
}

void unit_test_log_t::test_unit_start(test_unit const& tu) {
    log_state& s = s_log_impl();
    if (s.threshold > level_test_suite)
        return;
    log_prepare_record(s);
    s.formatter->test_unit_start(*s.output_stream, tu);
}

void unit_test_log_t::test_unit_finish(test_unit const& tu, unsigned long elapsed) {
    log_state& s = s_log_impl();
    if (s.threshold > level_test_suite)
        return;
    s.last_checkpoint.clear();
    log_prepare_record(s);
    s.formatter->test_unit_finish(*s.output_stream, tu, elapsed);
}

void unit_test_log_t::test_unit_skipped(test_unit const& tu) {
    log_state& s = s_log_impl();
    if (s.threshold > level_test_suite)
        return;
    log_prepare_record(s);
    s.formatter->test_unit_skipped(*s.output_stream, tu);
}

void unit_test_log_t::test_unit_aborted(test_unit const&) {}

void unit_test_log_t::assertion_result(bool) {}

void unit_test_log_t::exception_caught(execution_exception const& ex) {
    log_state& s = s_log_impl();
    if (s.threshold > log_level_of_error(ex.kind))
        return;
    log_prepare_record(s);
    s.formatter->log_exception(*s.output_stream, s.last_checkpoint, ex.explanation);
}

void unit_test_log_t::set_stream(std::ostream& os) {
    log_state& s = s_log_impl();
    if (s.entry_open)
        return;
    std::unique_ptr<format_state_saver> saver(new format_state_saver(os));
    log_stream_format const format(os);
    s.saved_stream_format.swap(saver);
    s.stream_format = format;
    s.output_stream = &os;
}

void unit_test_log_t::set_threshold_level(log_level l) {
    log_state& s = s_log_impl();
    if (s.entry_open || l == level_invalid)
        return;
    s.set_threshold(l);
}

void unit_test_log_t::set_format(output_format f) {
    if (s_log_impl().entry_open)
        return;
    if (f == output_plain)
        set_formatter(new output::compiler_log_formatter);
    else
        set_formatter(new output::xml_log_formatter);
}

void unit_test_log_t::set_formatter(unit_test_log_formatter* formatter) {
    if (formatter)
        s_log_impl().formatter.reset(formatter);
}

log_level unit_test_log_t::threshold_level() const { return s_log_impl().threshold; }

unit_test_log_t& unit_test_log_t::operator<<(log::begin const&) {
    log_state& s = s_log_impl();
    log_end_open_entry(s);
    s.stream_format.reapply();
    s.entry_to_replace() = log_entry_data();
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::end const&) {
    log_end_open_entry(s_log_impl());
    return *this;
}

// The name is kept as a view; the slash-normalised copy is made only when an entry opens.
unit_test_log_t& unit_test_log_t::operator<<(log::file const& f) {
    s_log_impl().entry().file_name = f.name;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::line const& l) {
    s_log_impl().entry().line_number = l.number;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log::checkpoint const& cp) {
    log_state& s = s_log_impl();
    log_entry_data const& entry = s.entry();
    log_keep_unix_path(s.last_checkpoint.file_name, entry.file_name);
    s.last_checkpoint.line_number = entry.line_number;
    s.last_checkpoint.message_text.assign(cp.message.begin(), cp.message.end());
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(log_level l) {
    s_log_impl().entry().entry_level = l;
    return *this;
}

unit_test_log_t& unit_test_log_t::operator<<(const_string value) {
    log_state& s = s_log_impl();
    log_entry_data& entry = s.entry();
    if (entry.entry_level < s.threshold || value.is_empty())
        return *this;
    if (!s.entry_open) {
        unit_test_log_formatter::log_entry_types kind;
        if (!log_entry_kind_of(entry.entry_level, kind))
            return *this;
        log_keep_unix_path(s.entry_file_name, entry.file_name);
        entry.file_name = s.entry_file_name;
        s.set_entry_open(true);
        s.formatter->log_entry_start(*s.output_stream, entry, kind);
    }
    s.formatter->log_entry_value(*s.output_stream, value);
    return *this;
}

ut_detail::entry_value_collector unit_test_log_t::operator()(log_level l) {
    *this << l;
    return ut_detail::entry_value_collector();
}

void unit_test_log_t::unwritten_entry(const_string file_name, unsigned long line_number, log_level l) {
    log_note_unwritten_entry(s_log_impl(), file_name, line_number, l);
}

bool unit_test_log_t::drops_passed_checks() { return s_log_impl().threshold > level_success; }

bool unit_test_log_t::quiet_for_passed_checks() {
    log_state const& s = s_log_impl();
    return !s.entry_open && s.threshold > level_success;
}

// Only called while quiet_for_passed_checks() holds, so the record exists.
bool unit_test_log_t::note_passed_check(test_tools::tt_detail::check_site const& site) {
    log_state& s = *s_log_made_state;
    s.stream_format.reapply();
    s.note_passed_check(site);
    return true;
}

char set_unix_slash(char c) { return c == '\\' ? '/' : c; }

} // namespace unit_test

} // namespace orvel

#endif
