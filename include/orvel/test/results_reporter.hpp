#ifndef ORVEL_TEST_RESULTS_REPORTER_HPP
#define ORVEL_TEST_RESULTS_REPORTER_HPP

#include <orvel/test/output_format.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <iosfwd>

namespace orvel {
namespace unit_test {
namespace results_reporter {

// How the final report is written.
class format {
public:
    virtual ~format() = default;

    virtual void results_report_start(std::ostream& out) = 0;
    virtual void results_report_finish(std::ostream& out) = 0;

    virtual void test_unit_report_start(test_unit const& tu, std::ostream& out) = 0;
    virtual void test_unit_report_finish(test_unit const& tu, std::ostream& out) = 0;

    virtual void do_confirmation_report(test_unit const& tu, std::ostream& out) = 0;
};

void set_level(report_level l);
void set_stream(std::ostream& s);
void set_format(format* f);
void set_format(output_format of);

// The report on unit id (the master suite for invalid_unit_id) at level l (the stored level
// for report_level_unset).
void make_report(report_level l = report_level_unset, unit_id id = invalid_unit_id);

} // namespace results_reporter
} // namespace unit_test
} // namespace orvel

#endif
