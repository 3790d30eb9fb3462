#ifndef ORVEL_TEST_IMPL_ENTRY_RELAY_IPP
#define ORVEL_TEST_IMPL_ENTRY_RELAY_IPP

#include <orvel/test/detail/entry_relay.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/test_observer.hpp>

#include <deque>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace relay {

// A finished entry as the observers are shown it, with copies of its texts (the log reuses its
// own as soon as it is given back), one after another in one composed text, which keeps its
// capacity from one entry to the next.
struct kept_entry {
    finished_entry shown;
    composed_text texts;
    std::vector<const_string> context_lines;
};

// The entries the calling thread finished and has not told yet. A deque, so that an entry being
// shown stays where it is while an observer that logs adds more; the slots are reused.
struct kept_entries {
    std::deque<kept_entry> slots;
    std::size_t count = 0;
    bool telling = false;
};

kept_entries& s_kept() {
    thread_local kept_entries kept;
    return kept;
}

kept_entry& next_slot() {
    kept_entries& k = s_kept();
    if (k.count == k.slots.size())
        k.slots.emplace_back();
    return k.slots[k.count++];
}

void keep(log_level level, const_string file_name, unsigned long line_number, const_string text,
          log_checkpoint_data const* checkpoint, const_string const* context_lines,
          std::size_t context_count) {
    kept_entry& e = next_slot();
    e.texts.clear();
    e.texts.append(file_name);
    e.texts.append(text);
    const_string const checkpoint_message =
        checkpoint ? const_string(checkpoint->message_text) : const_string();
    e.texts.append(checkpoint_message);
    for (std::size_t i = 0; i < context_count; ++i)
        e.texts.append(context_lines[i]);
    // The views are taken once every text is in: the storage may move while it grows.
    char const* at = e.texts.text().begin();
    auto const next = [&at](std::size_t size) {
        const_string const view(at, size);
        at += size;
        return view;
    };
    e.context_lines.resize(context_count);
    e.shown.level = level;
    e.shown.file_name = next(file_name.size());
    e.shown.line_number = line_number;
    e.shown.text = next(text.size());
    e.shown.reports_exception = checkpoint != nullptr;
    e.shown.checkpoint_message = next(checkpoint_message.size());
    for (std::size_t i = 0; i < context_count; ++i)
        e.context_lines[i] = next(context_lines[i].size());
    e.shown.context_lines = e.context_lines.data();
    e.shown.context_count = context_count;
}

// Empties the kept entries when the telling ends, however it ends.
class telling_scope {
public:
    explicit telling_scope(kept_entries& k) : k_(k) { k_.telling = true; }
    telling_scope(telling_scope const&) = delete;
    telling_scope& operator=(telling_scope const&) = delete;
    ~telling_scope() {
        k_.count = 0;
        k_.telling = false;
    }

private:
    kept_entries& k_;
};

} // namespace relay

entry_relay::entry_relay(unit_test_log_formatter* formatter, bool (*holds_log)())
    : formatter_(formatter), holds_log_(holds_log) {}

// Under the checks lock, which orders what the observers are told from several threads. Entries an
// observer logs while it is told are told in the same loop, after the one that it was shown.
void entry_relay::tell_observers() {
    relay::kept_entries& k = relay::s_kept();
    if (k.count == 0 || k.telling)
        return;
    checks_locked const locked;
    relay::telling_scope const telling(k);
    for (std::size_t i = 0; i < k.count; ++i) {
        finished_entry const& e = k.slots[i].shown;
        for (test_observer* observer : registered_observers())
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
    relay::keep(exception_level_, const_string(checkpoint.file_name), checkpoint.line_number, reason,
                &checkpoint, context_lines, context_count);
    exception_level_ = level_cpp_exception;
    finished();
}

void entry_relay::log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) {
    formatter_->log_entry_start(os, entry, kind);
    file_name_.assign(entry.file_name.begin(), entry.file_name.end());
    entry_ = entry;
    values_.clear();
}

void entry_relay::log_entry_value(std::ostream& os, const_string fragment) {
    formatter_->log_entry_value(os, fragment);
    values_.append(fragment);
}

void entry_relay::log_entry_context(std::ostream& os, const_string context_text) {
    formatter_->log_entry_context(os, context_text);
}

void entry_relay::log_entry_finish(std::ostream& os) {
    formatter_->log_entry_finish(os);
    relay::keep(entry_.entry_level, const_string(file_name_), entry_.line_number, values_.text(), nullptr,
                nullptr, 0);
    values_.clear();
    finished();
}

bool entry_relay::flushes_lines() const { return formatter_->flushes_lines(); }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
