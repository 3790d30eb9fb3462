#ifndef ORVEL_TEST_OUTPUT_PLAIN_REPORT_FORMATTER_HPP
#define ORVEL_TEST_OUTPUT_PLAIN_REPORT_FORMATTER_HPP

#include <orvel/test/results_reporter.hpp>

namespace orvel {
namespace unit_test {
namespace output {

// The human-readable report: a confirmation line or indented statistics blocks.
class plain_report_formatter : public results_reporter::format {
public:
    void results_report_start(std::ostream& out) override;
    void results_report_finish(std::ostream& out) override;

    void test_unit_report_start(test_unit const& tu, std::ostream& out) override;
    void test_unit_report_finish(test_unit const& tu, std::ostream& out) override;

    void do_confirmation_report(test_unit const& tu, std::ostream& out) override;

private:
    unsigned long indentation = 0;
    // Whether the report being written is coloured: decided once at its start (it asks the
    // environment and the terminal).
    bool colored = false;
};

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
