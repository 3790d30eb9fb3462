#ifndef ORVEL_TEST_UNIT_TEST_LOG_FORMATTER_HPP
#define ORVEL_TEST_UNIT_TEST_LOG_FORMATTER_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>
#include <iosfwd>

namespace orvel {
namespace unit_test {

// The entry being built: where it comes from and its level. The file name views text that the log
// owns (or a check's static file name).
struct log_entry_data {
    const_string file_name;
    unsigned long line_number = 0;
    log_level entry_level = level_nothing;
};

// The last checkpoint (defined in log_checkpoint_data.hpp).
struct log_checkpoint_data;

// How the log is written; the log core decides what is written and when. It hands every operation
// the stream to write into and brings what an entry or record wrote to its output stream in one
// piece. The entry operations have no default, as they carry every finding; the others write
// nothing unless overridden.
class unit_test_log_formatter {
public:
    enum log_entry_types {
        entry_info = 0,
        entry_message = 1,
        entry_warning = 2,
        entry_error = 3,
        entry_fatal_error = 4
    };

    virtual ~unit_test_log_formatter() = default;

    virtual void log_start(std::ostream&, unsigned long case_count);
    virtual void log_finish(std::ostream&);
    virtual void log_build_info(std::ostream&);

    virtual void test_unit_start(std::ostream&, test_unit const& tu);
    // duration: microseconds.
    virtual void test_unit_finish(std::ostream&, test_unit const& tu, unsigned long duration);
    virtual void test_unit_skipped(std::ostream&, test_unit const& tu);
    // A test case that ended itself as skipped, at the place given, for reason; by default written
    // as test_unit_skipped writes a unit that did not run.
    virtual void test_case_skipped(std::ostream&, test_unit const& tc, log_entry_data const& place,
                                   const_string reason);

    virtual void log_exception(std::ostream&, log_checkpoint_data const& checkpoint,
                               const_string reason_text) = 0;
    // The same report with the lines of context (ORVEL_CONTEXT) that were open where the exception,
    // signal or time-out ended the test case, outermost first; by default they are left out.
    virtual void log_exception_with_context(std::ostream&, log_checkpoint_data const& checkpoint,
                                            const_string reason_text, const_string const* context_lines,
                                            std::size_t context_count);

    virtual void log_entry_start(std::ostream&, log_entry_data const& entry, log_entry_types entry_kind) = 0;
    virtual void log_entry_value(std::ostream&, const_string fragment) = 0;
    // One line of context of a failure entry (ORVEL_CONTEXT), outermost first, after its values.
    virtual void log_entry_context(std::ostream&, const_string context_text);
    virtual void log_entry_finish(std::ostream&) = 0;

    // Whether the log flushes its stream after every entry and record this formatter writes.
    virtual bool flushes_lines() const;
};

namespace ut_detail {

// The kind of entry a level has; false for the levels that have none.
bool entry_kind_of(log_level l, unit_test_log_formatter::log_entry_types& kind);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
