#ifndef ORVEL_TEST_DETAIL_LOG_STATE_HPP
#define ORVEL_TEST_DETAIL_LOG_STATE_HPP

// The log's state and the operations on it that the log's public operations and the passed-check
// side of the fast path share. Only the library's implementation files include this header.

#include <orvel/test/context.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/entry_relay.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/format_state_saver.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {
struct check_site;
}
} // namespace test_tools

namespace unit_test {
namespace ut_detail {
namespace logging {

struct log_state;

// The state record once it is made and until it is destroyed, for the operations a passing check
// calls, which then need not go through the guarded creation of s_log_impl().
inline log_state* s_log_made_state = nullptr;

// Whether the calling thread holds the log (below).
inline thread_local bool t_holds_log = false;

bool holds_log();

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
    log_state();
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
    [[gnu::noinline]] void settle_entry();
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
    // Whether the output stream is coloured, as worked out for the test case `colors_case` (asking
    // whether a stream is a terminal is a system call, which is not made for every entry).
    bool colors = false;
    unit_id colors_case = invalid_unit_id;
    bool colors_known = false;
};

// Made on first use. The guarded creation is kept out of line, so that the many calls of an entry
// cost a test of the pointer to the record.
log_state& s_log_make();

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

// The operations of the log's implementation on its state.

void assign_unix_path(std::string& target, const_string path);

// The same as assign_unix_path, but the copy is made again only when the name differs from the one
// converted last, as the file of one check after another seldom does (a name with a backslash
// always differs).
inline void keep_unix_path(std::string& target, const_string path) {
    if (path.size() != target.size() || std::memcmp(path.begin(), target.data(), path.size()) != 0)
        assign_unix_path(target, path);
}

std::ostream& start_composing(log_state& s);

// The stream the formatter writes an entry or record into.
inline std::ostream& composing_stream(log_state& s) {
    return s.composing ? s.composition.stream() : start_composing(s);
}

inline void log_state::own_file_name(const_string name) {
    keep_unix_path(entry_file_name, name);
    current_entry.file_name = entry_file_name;
    file_name_is_view = false;
}
// Hands what was composed to the output stream in one write.
void write_composed(log_state& s, bool flush);
// What was composed of an entry that is not finished goes out as it stands.
void release_composed(log_state& s);
void end_open_entry(log_state& s);
// Before a unit line or an exception report: the open entry ends; the stream to compose the record in.
std::ostream& prepare_record(log_state& s);
void write_record(log_state& s);
// The effects of an entry at this place and level whose values all fall below the threshold.
void note_unwritten_entry(log_state& s, const_string file_name, unsigned long line_number, log_level l);
// log::begin: the thread holds the log until the entry ends.
void begin_entry(log_state& s);
// Opens the current entry for its first value to be written; false when its level has no kind.
bool open_entry(log_state& s);
// A whole entry at once: what log::begin, the place and level, each value and log::end do, with
// one hold of the log.
void write_whole_entry(log_state& s, const_string file_name, unsigned long line_number, log_level l,
                       entry_values const& values);
log_level level_of_error(execution_error code);
// The checkpoint an exception report names.
log_checkpoint_data const& checkpoint_for_report(log_state const& s);

} // namespace logging
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
