#ifndef ORVEL_TEST_OUTPUT_XML_LOG_FORMATTER_HPP
#define ORVEL_TEST_OUTPUT_XML_LOG_FORMATTER_HPP

#include <orvel/test/detail/xml_escape.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>

namespace orvel {
namespace unit_test {

namespace output {

// The log as one XML document, without newlines of its own; the log flushes it after every element
// of an entry or unit, so that a process killed in a hanging case leaves what was logged before.
class xml_log_formatter : public unit_test_log_formatter {
public:
    void log_start(std::ostream& os, unsigned long case_count) override;
    void log_finish(std::ostream& os) override;
    void log_build_info(std::ostream& os) override;

    void test_unit_start(std::ostream& os, test_unit const& tu) override;
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override;
    void test_unit_skipped(std::ostream& os, test_unit const& tu) override;
    void test_case_skipped(std::ostream& os, test_unit const& tc, log_entry_data const& place,
                           const_string reason) override;

    void log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                       const_string reason_text) override;
    void log_exception_with_context(std::ostream& os, log_checkpoint_data const& checkpoint,
                                    const_string reason_text, const_string const* context_lines,
                                    std::size_t context_count) override;

    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types entry_kind) override;
    void log_entry_value(std::ostream& os, const_string fragment) override;
    void log_entry_context(std::ostream& os, const_string context_text) override;
    void log_entry_finish(std::ostream& os) override;

private:
    const_string open_entry_tag;
    // Whether the open entry is a failure's, which ends with the subcases it was made in.
    bool failure_open = false;
};

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
