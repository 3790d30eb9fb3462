#ifndef ORVEL_TEST_IMPL_LOG_STATE_IPP
#define ORVEL_TEST_IMPL_LOG_STATE_IPP

#include <orvel/test/detail/log_state.hpp>

#include <orvel/test/detail/color.hpp>
#include <orvel/test/detail/ended_context.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace logging {

// Whether the calling thread is composing the context lines of a failure entry: an entry that a
// context expression logs has none of its own.
thread_local bool t_rendering_context = false;

bool holds_log() { return t_holds_log; }

log_state::log_state()
    : output_stream(&std::cout), saved_stream_format(std::cout),
      formatter(new output::compiler_log_formatter, &holds_log) {
    s_log_made_state = this;
    log_composition = &composition;
}

[[gnu::noinline]] log_state& s_log_make() {
    static log_state the_state;
    return the_state;
}

void assign_unix_path(std::string& target, const_string path) {
    target.assign(path.begin(), path.end());
    for (char& c : target)
        c = set_unix_slash(c);
}

// The stream the formatter writes the first piece of an entry or record into: it formats as the
// output stream does, except that the library's numbers and margins keep to the classic locale and
// blank fill.
std::ostream& start_composing(log_state& s) {
    s.composing = true;
    return s.composition.compose_plainly_for(*s.output_stream);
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
    if (s.context_ends.empty())
        return;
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

// The log's own entries (those of checks): log::begin, the place and level, each value and log::end
// in one call, with the values handed to the formatter together.
void write_whole_entry(log_state& s, const_string file_name, unsigned long line_number, log_level l,
                       entry_values const& values) {
    begin_entry(s);
    s.own_file_name(file_name);
    s.current_entry.line_number = line_number;
    s.current_entry.entry_level = l;
    if (values.count != 0 && l >= s.threshold && open_entry(s))
        s.formatter.log_entry_values(composing_stream(s), values);
    end_open_entry(s);
    s.lock.give_back();
}

log_level level_of_error(execution_error code) {
    if (code <= execution_error::error_cpp_exception)
        return level_cpp_exception;
    if (code <= execution_error::error_timeout)
        return level_system_error;
    return level_fatal_error;
}

void log_state::settle_entry() {
    if (test_tools::tt_detail::check_site const* const noted_site = ut_detail::fast_pass.passed_check_site) {
        current_entry.file_name = const_string(noted_site->file, noted_site->file_length);
        current_entry.line_number = noted_site->line;
        current_entry.entry_level = level_success;
        ut_detail::fast_pass.passed_check_site = nullptr;
        file_name_is_view = true;
    }
    if (file_name_is_view)
        own_file_name(current_entry.file_name);
}

log_state::~log_state() {
    release_composed(*this);
    s_log_made_state = nullptr;
    log_composition = nullptr;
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

// Worked out again for every test case and whenever the stream is set, so that a standard stream
// made a file or a pipe meanwhile (as in a worker process of a parallel run) is seen.
bool log_colors(std::ostream const& os) {
    ut_detail::logging::log_state* const s = ut_detail::logging::s_log_made_state;
    if (!s || (&os != &s->composition.stream() && &os != s->output_stream))
        return false;
    unit_id const running = current_case_id();
    if (!s->colors_known || s->colors_case != running) {
        s->colors = colors_stream(*s->output_stream);
        s->colors_case = running;
        s->colors_known = true;
    }
    return s->colors;
}

unit_test_log_formatter& formatter_telling_observers() { return logging::s_log_impl().formatter; }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
