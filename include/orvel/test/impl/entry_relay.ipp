#ifndef ORVEL_TEST_IMPL_ENTRY_RELAY_IPP
#define ORVEL_TEST_IMPL_ENTRY_RELAY_IPP

#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/entry_relay.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/test_observer.hpp>

#include <deque>
#include <typeinfo>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace relay {

// A finished entry as the observers are shown it, with copies of its texts (the log reuses its
// own as soon as it is given back), one after another in one composed text, which keeps its
// capacity from one entry to the next: the file name, the values, the checkpoint's message, the
// context lines.
struct kept_entry {
    finished_entry shown;
    composed_text texts;
    std::size_t file_name_size = 0;
    std::vector<const_string> context_lines;
};

// The entries the calling thread finished and has not told yet. A deque, so that an entry being
// shown stays where it is while an observer that logs adds more; the slots are reused.
struct kept_entries {
    std::deque<kept_entry> slots;
    bool telling = false;
};

kept_entries& s_kept() {
    thread_local kept_entries kept;
    return kept;
}

// Whether a registered observer wants the entries.
bool listened() {
    for (test_observer const* observer : registered_observers())
        if (observer->wants_finished_entries())
            return true;
    return false;
}

// The next slot of the thread, emptied, with the entry's place in it; counted once the entry is.
kept_entry& open_slot(kept_entries& k, log_level level, const_string file_name, unsigned long line_number) {
    if (t_untold == k.slots.size())
        k.slots.emplace_back();
    kept_entry& e = k.slots[t_untold];
    e.texts.clear();
    e.texts.append(file_name);
    e.file_name_size = file_name.size();
    e.shown.level = level;
    e.shown.line_number = line_number;
    return e;
}

// The views are taken once every text is in, as the storage may move while it grows; `sizes` are
// those of the values, the checkpoint's message and each context line.
void close_slot(kept_entry& e, bool reports_exception, std::size_t text_size, std::size_t message_size,
                const_string const* context_lines, std::size_t context_count) {
    char const* at = e.texts.text().begin();
    auto const next = [&at](std::size_t size) {
        const_string const view(at, size);
        at += size;
        return view;
    };
    e.shown.file_name = next(e.file_name_size);
    e.shown.text = next(text_size);
    e.shown.reports_exception = reports_exception;
    e.shown.checkpoint_message = next(message_size);
    e.context_lines.resize(context_count);
    for (std::size_t i = 0; i < context_count; ++i)
        e.context_lines[i] = next(context_lines[i].size());
    e.shown.context_lines = e.context_lines.data();
    e.shown.context_count = context_count;
    ++t_untold;
}

// Empties the kept entries when the telling ends, however it ends.
class telling_scope {
public:
    explicit telling_scope(kept_entries& k) : k_(k) { k_.telling = true; }
    telling_scope(telling_scope const&) = delete;
    telling_scope& operator=(telling_scope const&) = delete;
    ~telling_scope() {
        t_untold = 0;
        k_.telling = false;
    }

private:
    kept_entries& k_;
};

} // namespace relay

entry_relay::entry_relay(unit_test_log_formatter* formatter, bool (*holds_log)()) : holds_log_(holds_log) {
    set_formatter(formatter);
}

entry_relay::~entry_relay() = default;

// A class derived from the compiler-style formatter may write its values otherwise, so only the
// formatter's own type counts.
void entry_relay::set_formatter(unit_test_log_formatter* formatter) {
    formatter_.reset(formatter);
    writes_values_as_they_are_ = typeid(*formatter) == typeid(output::compiler_log_formatter);
}

// Under the checks lock, which orders what the observers are told from several threads. Entries an
// observer logs while it is told are told in the same loop, after the one that it was shown.
void entry_relay::tell_untold() {
    relay::kept_entries& k = relay::s_kept();
    if (k.telling)
        return;
    checks_locked const locked;
    relay::telling_scope const telling(k);
    for (std::size_t i = 0; i < relay::t_untold; ++i) {
        finished_entry const& e = k.slots[i].shown;
        for (test_observer* observer : registered_observers())
            if (observer->wants_finished_entries())
                observer->entry_finished(e);
    }
}

void entry_relay::finished() {
    if (!holds_log_())
        tell_observers();
}

void entry_relay::log_start(std::ostream& os, unsigned long case_count) {
    formatter_->log_start(os, case_count);
}
void entry_relay::log_finish(std::ostream& os) { formatter_->log_finish(os); }
void entry_relay::log_build_info(std::ostream& os) { formatter_->log_build_info(os); }
void entry_relay::test_unit_start(std::ostream& os, test_unit const& tu) {
    formatter_->test_unit_start(os, tu);
}
void entry_relay::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    formatter_->test_unit_finish(os, tu, duration);
}
void entry_relay::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    formatter_->test_unit_skipped(os, tu);
}
void entry_relay::test_case_skipped(std::ostream& os, test_unit const& tc, log_entry_data const& place,
                                    const_string reason) {
    formatter_->test_case_skipped(os, tc, place, reason);
}

void entry_relay::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                const_string reason) {
    log_exception_with_context(os, checkpoint, reason, nullptr, 0);
}

void entry_relay::log_exception_with_context(std::ostream& os, log_checkpoint_data const& checkpoint,
                                             const_string reason, const_string const* context_lines,
                                             std::size_t context_count) {
    formatter_->log_exception_with_context(os, checkpoint, reason, context_lines, context_count);
    log_level const level = exception_level_;
    exception_level_ = level_cpp_exception;
    if (!relay::listened())
        return;
    relay::kept_entries& k = relay::s_kept();
    relay::kept_entry& e =
        relay::open_slot(k, level, const_string(checkpoint.file_name), checkpoint.line_number);
    e.texts.append(reason);
    e.texts.append(const_string(checkpoint.message_text));
    for (std::size_t i = 0; i < context_count; ++i)
        e.texts.append(context_lines[i]);
    relay::close_slot(e, true, reason.size(), checkpoint.message_text.size(), context_lines, context_count);
    finished();
}

void entry_relay::log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) {
    formatter_->log_entry_start(os, entry, kind);
    kept_ = nullptr;
    if (!relay::listened())
        return;
    kept_ = &relay::open_slot(relay::s_kept(), entry.entry_level, entry.file_name, entry.line_number);
}

void entry_relay::keep_value(const_string fragment) { kept_->texts.append(fragment); }

void entry_relay::log_entry_values(std::ostream& os, entry_values const& values) {
    composed_text* const composition = log_composition_writing_to(os);
    if (!writes_values_as_they_are_ || !composition || !os.good()) {
        for (std::size_t i = 0; i < values.count; ++i)
            log_entry_value(os, values[i]);
        return;
    }
    if (values.adjacent) {
        composition->append(values.joined());
        if (kept_)
            keep_value(values.joined());
        return;
    }
    for (std::size_t i = 0; i < values.count; ++i)
        composition->append(values[i]);
    if (kept_)
        for (std::size_t i = 0; i < values.count; ++i)
            keep_value(values[i]);
}

void entry_relay::log_entry_context(std::ostream& os, const_string context_text) {
    formatter_->log_entry_context(os, context_text);
}

void entry_relay::log_entry_finish(std::ostream& os) {
    formatter_->log_entry_finish(os);
    if (!kept_)
        return;
    relay::close_slot(*kept_, false, kept_->texts.text().size() - kept_->file_name_size, 0, nullptr, 0);
    kept_ = nullptr;
    finished();
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
