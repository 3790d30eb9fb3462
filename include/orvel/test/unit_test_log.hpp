#ifndef ORVEL_TEST_UNIT_TEST_LOG_HPP
#define ORVEL_TEST_UNIT_TEST_LOG_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/singleton.hpp>
#include <orvel/test/test_observer.hpp>

#include <iosfwd>

namespace orvel {
namespace unit_test {

class unit_test_log_formatter;

// Manipulators streamed into the log to build an entry.
namespace log {

struct begin {};
struct end {};

struct file {
    explicit file(const_string file_name) : name(file_name) {}
    const_string name;
};

struct line {
    explicit line(unsigned long line_number) : number(line_number) {}
    unsigned long number;
};

struct checkpoint {
    explicit checkpoint(const_string checkpoint_message) : message(checkpoint_message) {}
    const_string message;
};

} // namespace log

namespace ut_detail {

// Passes values on to the log; the last collector of an expression ends the entry.
class entry_value_collector {
public:
    entry_value_collector() : last_(true) {}
    entry_value_collector(entry_value_collector const&) = delete;
    entry_value_collector& operator=(entry_value_collector const&) = delete;
    entry_value_collector(entry_value_collector&& other) noexcept : last_(other.last_) {
        other.last_ = false;
    }
    ~entry_value_collector();

    entry_value_collector operator<<(const_string value);
    entry_value_collector operator<<(log::checkpoint const& cp);

private:
    bool last_;
};

} // namespace ut_detail

// The process-wide test log: an observer of the run and the sink of every entry.
class unit_test_log_t : public test_observer, public singleton<unit_test_log_t> {
public:
    void test_start(unsigned long case_count) override;
    void test_finish() override;
    void test_aborted() override;

    void test_unit_start(test_unit const& tu) override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    void test_unit_skipped(test_unit const& tu) override;
    void test_case_skipped(test_case const& tc, const_string reason, const_string file,
                           unsigned long line) override;

    void exception_caught(execution_exception const& ex) override;
    // Nothing to do for a passed assertion.
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

    // Settings; the first three are ignored while an entry is being written.
    void set_stream(std::ostream& os);
    void set_threshold_level(log_level l);
    void set_format(output_format f);
    void set_formatter(unit_test_log_formatter* formatter);
    // The formatter in use; valid until the next set_formatter.
    unit_test_log_formatter* current_formatter() const;

    log_level threshold_level() const;

    // Entry protocol.
    unit_test_log_t& operator<<(log::begin const&);
    unit_test_log_t& operator<<(log::end const&);
    unit_test_log_t& operator<<(log::file const&);
    unit_test_log_t& operator<<(log::line const&);
    unit_test_log_t& operator<<(log::checkpoint const&);
    unit_test_log_t& operator<<(log_level l);
    unit_test_log_t& operator<<(const_string value);

    ut_detail::entry_value_collector operator()(log_level l);

    // What "begin, file, line, level" does, in one call.
    void begin_entry(const_string file_name, unsigned long line_number, log_level l);

    // The effects of an entry begun at this place and level whose values all fall below the
    // threshold: what "begin, file, line, level, values, end" does when nothing is written. The file
    // name must be text that lasts as long as the program (a check's __FILE__); it is copied only
    // if something reads it.
    void unwritten_entry(const_string file_name, unsigned long line_number, log_level l);

private:
    friend class singleton<unit_test_log_t>;
    unit_test_log_t() = default;
};

namespace {
unit_test_log_t& unit_test_log = unit_test_log_t::instance();
}

// Forward slash for a backslash, every other character unchanged.
char set_unix_slash(char c);

} // namespace unit_test
} // namespace orvel

#endif
