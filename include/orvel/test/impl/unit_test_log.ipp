#ifndef ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_LOG_IPP

#include <orvel/test/context.hpp>
#include <orvel/test/detail/color.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/ended_context.hpp>
#include <orvel/test/detail/entry_relay.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/detail/passed_check_log.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/format_state_saver.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace logging {

struct log_state;

// The state record once it is made and until it is destroyed, for the operations a passing check
// calls, which then need not go through the guarded creation of s_log_impl().
log_state* s_log_made_state = nullptr;

// Whether the calling thread holds the log (below).
thread_local bool t_holds_log = false;

// Whether the calling thread is composing the context lines of a failure entry: an entry that a
// context expression logs has none of its own.
thread_local bool t_rendering_context = false;

bool holds_log() { return t_holds_log; }

// Entries may come from any thread. The thread that begins an entry holds the log until the entry
// ends, so that entries never interleave; the other operations hold it while they run. A thread that
// already holds it (an entry it began, cut short by a time-out) takes it again without waiting;
// another thread blocks on the mutex until it is given back, rather than spinning.
//
// Lock order: the checks lock (detail/fast_pass.hpp), when a thread takes both, is taken first and
// this one second; no code holding this one takes the checks lock or runs the test program's code
// (context expressions are composed with it given back, the observers are told of finished entries
// after it is given back). So a thread that holds it never waits for anything but the output
// stream and the formatter.
class entry_lock {
public:
    // True when this call took it.
    bool take() {
        if (t_holds_log)
            return false;
        mutex_.lock();
        t_holds_log = true;
        return true;
    }
    // Then the observers are told of the entries the thread finished while it held it.
    void give_back() {
        if (!t_holds_log)
            return;
        t_holds_log = false;
        mutex_.unlock();
        entry_relay::tell_observers();
    }

private:
    std::mutex mutex_;
};

struct log_state {
    log_state()
        : output_stream(&std::cout), saved_stream_format(std::cout),
          formatter(new output::compiler_log_formatter, &holds_log) {
        s_log_made_state = this;
    }
    log_state(log_state const&) = delete;
    log_state& operator=(log_state const&) = delete;
    // Text composed for an entry that never ended (the process exits in the middle of it) is
    // written as it stands, as it would have been had each piece been written when it was given.
    ~log_state();

    // threshold and entry_open change only through these two, which tell the fast path when whether
    // a passed check's entry is dropped may have changed. Whether an entry is open matters to it only
    // while passed checks are dropped: a log that writes them keeps the fast path closed either way,
    // so that its entries, opened and closed for every check, never make the next check work the
    // fast path out again.
    void set_threshold(log_level l) {
        if (l != threshold)
            ut_detail::invalidate_fast_pass();
        threshold = l;
    }
    void set_entry_open(bool open) {
        if (open != entry_open && threshold > level_success)
            ut_detail::invalidate_fast_pass();
        entry_open = open;
    }

    // The current entry, with the place of a passed check that only noted its site put into it first,
    // and a file name given as a view of static text copied.
    log_entry_data& entry() {
        if (ut_detail::fast_pass.passed_check_site || file_name_is_view)
            settle_entry();
        return current_entry;
    }
    // Out of line: an entry's first operation does it, its others need not.
    [[gnu::noinline]] void settle_entry() {
        if (test_tools::tt_detail::check_site const* const noted_site =
                ut_detail::fast_pass.passed_check_site) {
            current_entry.file_name = const_string(noted_site->file, noted_site->file_length);
            current_entry.line_number = noted_site->line;
            current_entry.entry_level = level_success;
            ut_detail::fast_pass.passed_check_site = nullptr;
            file_name_is_view = true;
        }
        if (file_name_is_view)
            own_file_name(current_entry.file_name);
    }
    // For the callers that set the whole entry.
    log_entry_data& entry_to_replace() {
        ut_detail::fast_pass.passed_check_site = nullptr;
        file_name_is_view = false;
        return current_entry;
    }
    // The slash-normalised copy of `name` becomes the entry's file name.
    void own_file_name(const_string name);
    // The whole entry set to the place of a passed check at this static site, when next read.
    static void note_passed_check(test_tools::tt_detail::check_site const& site) {
        ut_detail::fast_pass.passed_check_site = &site;
    }

    // Made first: the record may be made by a global object's constructor (a message it logs)
    // before the standard streams are set up.
    std::ios_base::Init streams_ready;
    // The flags, side by side. Whether an entry is open; whether current_entry.file_name views
    // static text that is copied when the entry is next read; whether an entry or record is being
    // composed.
    bool entry_open = false;
    bool file_name_is_view = false;
    bool composing = false;
    std::ostream* output_stream;
    // The stream's format as it was when the stream was set: reapplied before every entry, and
    // written back when the stream is replaced and at exit.
    format_state_saver saved_stream_format;
    log_level threshold = level_error;
    // The formatter, behind the relay that keeps the entries for the observers.
    entry_relay formatter;
    // Read and written through entry(), entry_to_replace() and note_passed_check() only.
    log_entry_data current_entry;
    log_checkpoint_data last_checkpoint;
    // The test case that was running when last_checkpoint was set.
    unit_id checkpoint_case = invalid_unit_id;
    // The slash-normalised copy of the name given with log::file; current_entry.file_name views it
    // (or the static name of a check's site).
    std::string entry_file_name;
    // The text of the entry or record being composed; it reaches the stream in one write when the
    // entry or record is complete.
    ut_detail::composed_text composition;
    // The texts of the open entry's context lines, one after another, and where each ends.
    std::string context_texts;
    std::vector<std::size_t> context_ends;
    // The calling thread's innermost context scope when each running unit started.
    std::vector<ut_detail::context_scope const*> unit_contexts;
    entry_lock lock;
};

// Made on first use. The guarded creation is kept out of line, so that the many calls of an entry
// cost a test of the pointer to the record.
[[gnu::noinline]] log_state& s_log_make() {
    static log_state the_state;
    return the_state;
}

inline log_state& s_log_impl() {
    log_state* const made = s_log_made_state;
    return made ? *made : s_log_make();
}

// Holds the log for the life of one operation, unless the thread holds it for an entry already.
class holding {
public:
    explicit holding(log_state& s) : s_(s), took_(s.lock.take()) {}
    holding(holding const&) = delete;
    holding& operator=(holding const&) = delete;
    ~holding() {
        if (took_)
            s_.lock.give_back();
    }

private:
    log_state& s_;
    bool took_;
};

void assign_unix_path(std::string& target, const_string path) {
    target.assign(path.begin(), path.end());
    for (char& c : target)
        c = set_unix_slash(c);
}

// The same, but the copy is made again only when the name differs from the one converted last, as
// the file of one check after another seldom does (a name with a backslash always differs).
void keep_unix_path(std::string& target, const_string path) {
    if (path.size() != target.size() || std::memcmp(path.begin(), target.data(), path.size()) != 0)
        assign_unix_path(target, path);
}

// The stream the formatter writes an entry or record into: it formats as the output stream does,
// except that the library's numbers and margins keep to the classic locale and blank fill.
std::ostream& composing_stream(log_state& s) {
    if (!s.composing) {
        s.composing = true;
        return s.composition.compose_plainly_for(*s.output_stream);
    }
    return s.composition.stream();
}

// Hands what was composed to the output stream in one write, flushed when the formatter flushes
// its lines or flushed the composing stream. An error state that the code under test left on the
// stream is cleared for the write and put back after it, so that the log's own text is never lost.
void write_composed(log_state& s, bool flush) {
    s.composing = false;
    std::ostream& os = *s.output_stream;
    s.composition.hand_back_layout(os);
    std::ios_base::iostate const left = os.rdstate();
    if (left != std::ios_base::goodbit)
        os.clear();
    const_string const text = s.composition.text();
    if (!text.is_empty())
        os.write(text.begin(), static_cast<std::streamsize>(text.size()));
    if (flush || s.composition.flush_requested())
        os.flush();
    if (left != std::ios_base::goodbit)
        os.setstate(left);
    s.composition.clear();
}

// What was composed of an entry that is not finished goes out as it stands.
void release_composed(log_state& s) {
    if (s.composing)
        write_composed(s, false);
}

// Set for the life of the guard.
class rendering_context_guard {
public:
    rendering_context_guard() { t_rendering_context = true; }
    rendering_context_guard(rendering_context_guard const&) = delete;
    rendering_context_guard& operator=(rendering_context_guard const&) = delete;
    ~rendering_context_guard() { t_rendering_context = false; }
};

// The context lines go with the entries of failures only.
bool takes_context(log_level l) { return l >= level_warning && l <= level_fatal_error; }

void end_open_entry(log_state& s);

// The context lines of a failure entry that is about to open, outermost first. The calling thread
// holds the log; it gives it back while the context expressions run, since they are the test
// program's code: one that blocks does not hold up the other threads' entries, and one that logs a
// failure (with no context of its own) writes that entry whole before this one. This entry keeps
// its place and level, and whatever another thread left open meanwhile is ended first.
void render_context(log_state& s) {
    if (t_rendering_context || !ut_detail::context_scope::innermost() ||
        !takes_context(s.current_entry.entry_level))
        return;
    log_entry_data const entry = s.current_entry;
    std::string const file(entry.file_name.begin(), entry.file_name.end());
    thread_local std::string texts;
    thread_local std::vector<std::size_t> ends;
    s.lock.give_back();
    {
        rendering_context_guard const guard;
        ut_detail::render_open_context(texts, ends);
    }
    s.lock.take();
    end_open_entry(s);
    s.context_texts = texts;
    s.context_ends = ends;
    s.entry_to_replace() = entry;
    s.own_file_name(file);
}

void write_context(log_state& s, std::ostream& os) {
    std::size_t begin = 0;
    for (std::size_t end : s.context_ends) {
        s.formatter.log_entry_context(os, const_string(s.context_texts.data() + begin, end - begin));
        begin = end;
    }
    s.context_texts.clear();
    s.context_ends.clear();
}

void end_open_entry(log_state& s) {
    if (s.entry_open) {
        std::ostream& os = composing_stream(s);
        write_context(s, os);
        s.formatter.log_entry_finish(os);
        s.set_entry_open(false);
        write_composed(s, s.formatter.flushes_lines());
    }
}

// Before a unit line or an exception report: the open entry ends and the stream gets back the
// format it had when it was set, so that a test body's manipulators do not change how the log
// writes its numbers. Returns the stream to compose the record in.
std::ostream& prepare_record(log_state& s) {
    end_open_entry(s);
    s.saved_stream_format.reapply();
    return composing_stream(s);
}

void write_record(log_state& s) { write_composed(s, s.formatter.flushes_lines()); }

// What "begin, file, line, level, values below the threshold, end" leaves behind when no entry is
// open.
void note_unwritten_entry_when_closed(log_state& s, const_string const& file_name, unsigned long line_number,
                                      log_level l) {
    s.saved_stream_format.reapply();
    log_entry_data& entry = s.entry_to_replace();
    entry.file_name = file_name;
    entry.line_number = line_number;
    entry.entry_level = l;
    s.file_name_is_view = true;
}

void note_unwritten_entry(log_state& s, const_string file_name, unsigned long line_number, log_level l) {
    if (s.entry_open) {
        holding const held(s);
        end_open_entry(s);
        s.lock.give_back();
    }
    note_unwritten_entry_when_closed(s, file_name, line_number, l);
}

// log::begin: the thread holds the log until the entry ends, which is written first if one is
// open, and the entry starts empty.
void begin_entry(log_state& s) {
    s.lock.take();
    end_open_entry(s);
    s.saved_stream_format.reapply();
    s.entry_to_replace() = log_entry_data();
}

// Opens the current entry for its first value to be written; false when its level has no kind of
// entry. An entry opens before its formatter starts it, so that an entry cut short (by a time-out)
// is still ended and written by whatever the log does next. Out of line, as once per entry, so
// that the values that follow cost less.
[[gnu::noinline]] bool open_entry(log_state& s) {
    unit_test_log_formatter::log_entry_types kind;
    if (!entry_kind_of(s.current_entry.entry_level, kind))
        return false;
    render_context(s);
    s.set_entry_open(true);
    s.formatter.log_entry_start(composing_stream(s), s.current_entry, kind);
    return true;
}

log_level level_of_error(execution_error code) {
    if (code <= execution_error::error_cpp_exception)
        return level_cpp_exception;
    if (code <= execution_error::error_timeout)
        return level_system_error;
    return level_fatal_error;
}

void log_state::own_file_name(const_string name) {
    keep_unix_path(entry_file_name, name);
    current_entry.file_name = entry_file_name;
    file_name_is_view = false;
}

log_state::~log_state() {
    release_composed(*this);
    s_log_made_state = nullptr;
    ut_detail::invalidate_fast_pass();
}

// The checkpoint an exception report names. A registered case is not shown a checkpoint that
// another case passed (which the log keeps at thresholds above level_test_suite): its report
// names the case's declaration instead.
log_checkpoint_data const& checkpoint_for_report(log_state const& s) {
    static log_checkpoint_data const none;
    unit_id const running = ut_detail::current_case_id();
    char const* file = nullptr;
    std::size_t line = 0;
    if (s.checkpoint_case != running && ut_detail::declaration_of(running, file, line))
        return none;
    return s.last_checkpoint;
}

} // namespace logging

bool entry_kind_of(log_level l, unit_test_log_formatter::log_entry_types& kind) {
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

composed_text* log_composition_writing_to(std::ostream const& os) {
    ut_detail::logging::log_state* const s = ut_detail::logging::s_log_made_state;
    return s && &os == &s->composition.stream() ? &s->composition : nullptr;
}

bool log_colors(std::ostream const& os) {
    ut_detail::logging::log_state* const s = ut_detail::logging::s_log_made_state;
    return s && (&os == &s->composition.stream() || &os == s->output_stream) &&
           colors_stream(*s->output_stream);
}

unit_test_log_formatter& formatter_telling_observers() { return logging::s_log_impl().formatter; }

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
