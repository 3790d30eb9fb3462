#ifndef ORVEL_TEST_OUTPUT_COMPILER_LOG_FORMATTER_HPP
#define ORVEL_TEST_OUTPUT_COMPILER_LOG_FORMATTER_HPP

#include <orvel/test/unit_test_log_formatter.hpp>

namespace orvel {
namespace unit_test {

namespace ut_detail {
class compiler_log_text;
} // namespace ut_detail

namespace output {

// The log as lines shaped like compiler diagnostics: file(line): severity text.
//
// Every entry and unit line is composed in memory and reaches the stream in one write, followed by
// the flush that ends it; the text of an entry waits until log_entry_finish (an entry never
// finished is written when the formatter next writes anything). print_prefix composes into a
// stream that formats as the real one does. A derived formatter that writes parts of an entry to
// the stream itself does so in all three entry operations.
class compiler_log_formatter : public unit_test_log_formatter {
public:
    compiler_log_formatter() = default;
    // A copy has no entry text of its own yet.
    compiler_log_formatter(compiler_log_formatter const& other);
    compiler_log_formatter& operator=(compiler_log_formatter const& other);
    ~compiler_log_formatter() override;

    void log_start(std::ostream& os, unsigned long case_count) override;
    void log_finish(std::ostream& os) override;
    void log_build_info(std::ostream& os) override;

    void test_unit_start(std::ostream& os, test_unit const& tu) override;
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override;
    void test_unit_skipped(std::ostream& os, test_unit const& tu) override;

    void log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                       const_string reason_text) override;

    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types entry_kind) override;
    void log_entry_value(std::ostream& os, const_string fragment) override;
    void log_entry_finish(std::ostream& os) override;

protected:
    virtual void print_prefix(std::ostream& os, const_string file_name, unsigned long line_number);

private:
    // Made on first use.
    ut_detail::compiler_log_text* text_ = nullptr;
};

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
