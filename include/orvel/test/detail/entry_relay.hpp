#ifndef ORVEL_TEST_DETAIL_ENTRY_RELAY_HPP
#define ORVEL_TEST_DETAIL_ENTRY_RELAY_HPP

// What stands between the log and its formatter: every operation goes on to the formatter, and the
// entries and exception reports are also kept, as the test program gave them, for the observers'
// entry_finished. The observers are told once no lock of the log is held, so that an observer (the
// JUnit writer, a program's own) may log and check, and the formatter the log uses may be replaced
// without unhooking them.

#include <orvel/test/unit_test_log_formatter.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The values of an entry, in order, none of them empty, as views. When they lie one after another
// in one text, `adjacent` is set and the formatter that writes values as they are takes them in
// one piece. The first `most` are kept in place, left uninitialised beyond `count` so that making
// one costs nothing; any more (a predicate call of many arguments) beside them.
struct entry_values {
    static constexpr std::size_t most = 32;

    void add(const_string text) {
        if (text.is_empty())
            return;
        if (count < most) {
            first[count] = text.begin();
            last[count++] = text.end();
        } else {
            add_beyond(text);
        }
    }
    // Out of line and cold, so that the usual adds keep the count in a register.
    [[gnu::noinline, gnu::cold]] void add_beyond(const_string text) {
        more.push_back(text);
        ++count;
    }
    const_string operator[](std::size_t i) const {
        return i < most ? const_string(first[i], last[i]) : more[i - most];
    }
    // All of them, when they are adjacent.
    const_string joined() const {
        return count ? const_string(first[0], (*this)[count - 1].end()) : const_string();
    }

    char const* first[most];
    char const* last[most];
    std::vector<const_string> more;
    std::size_t count = 0;
    bool adjacent = false;
};

namespace relay {
struct kept_entry;
struct kept_entries;
// How many entries the calling thread finished and has not told the observers of yet.
inline thread_local std::size_t t_untold = 0;
} // namespace relay

class entry_relay final : public unit_test_log_formatter {
public:
    // holds_log: whether the calling thread holds the log, which then tells the observers when it
    // gives the log back.
    entry_relay(unit_test_log_formatter* formatter, bool (*holds_log)());
    ~entry_relay() override;

    unit_test_log_formatter& formatter() const { return *formatter_; }
    void set_formatter(unit_test_log_formatter* formatter);
    // The level the next exception report is shown with (reports replayed from elsewhere are
    // shown as a C++ exception's).
    void next_exception_level(log_level l) { exception_level_ = l; }

    // Tells the observers of the entries the calling thread finished and has not told yet.
    static void tell_observers() {
        if (relay::t_untold != 0)
            tell_untold();
    }

    void log_start(std::ostream& os, unsigned long case_count) override;
    void log_finish(std::ostream& os) override;
    void log_build_info(std::ostream& os) override;
    void test_unit_start(std::ostream& os, test_unit const& tu) override;
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override;
    void test_unit_skipped(std::ostream& os, test_unit const& tu) override;
    void test_case_skipped(std::ostream& os, test_unit const& tc, log_entry_data const& place,
                           const_string reason) override;
    void log_exception(std::ostream& os, log_checkpoint_data const& checkpoint, const_string reason) override;
    void log_exception_with_context(std::ostream& os, log_checkpoint_data const& checkpoint,
                                    const_string reason, const_string const* context_lines,
                                    std::size_t context_count) override;
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) override;
    // Inline, as the log calls it for every value of every entry.
    void log_entry_value(std::ostream& os, const_string fragment) override {
        formatter_->log_entry_value(os, fragment);
        if (kept_)
            keep_value(fragment);
    }
    // What log_entry_value does for each of the values, in order.
    void log_entry_values(std::ostream& os, entry_values const& values);
    void log_entry_context(std::ostream& os, const_string context_text) override;
    void log_entry_finish(std::ostream& os) override;
    bool flushes_lines() const override { return formatter_->flushes_lines(); }

private:
    static void tell_untold();
    void finished();
    void keep_value(const_string fragment);

    std::unique_ptr<unit_test_log_formatter> formatter_;
    // Whether the formatter is the compiler-style one itself, which writes a value as it is: the
    // values of an entry then go straight into the log's composition.
    bool writes_values_as_they_are_ = false;
    bool (*holds_log_)();
    log_level exception_level_ = level_cpp_exception;
    // The entry being written, kept for the observers in a slot of the thread that writes it (which
    // holds the log from its start to its finish), when an observer wants it; null otherwise.
    relay::kept_entry* kept_ = nullptr;
};

// The log's relay, for what hands the log's formatter entries made elsewhere (the workers of a
// parallel run), so that the observers see them as they see the log's own.
unit_test_log_formatter& formatter_telling_observers();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
