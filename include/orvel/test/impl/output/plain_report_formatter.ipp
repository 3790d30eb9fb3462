#ifndef ORVEL_TEST_IMPL_OUTPUT_PLAIN_REPORT_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_PLAIN_REPORT_FORMATTER_IPP

#include <orvel/test/output/plain_report_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace output {

namespace {

// A margin is an empty text in a field of that width, so the stream's fill character repeats.
void prf_print_margin(std::ostream& out, unsigned long width) {
    out.width(static_cast<std::streamsize>(width));
    out << "";
}

// One counter line, such as "3 assertions out of 4 passed"; nothing for a zero counter.
void print_stat_value(std::ostream& out, unsigned long value, unsigned long indentation, unsigned long total,
                      char const* name, char const* result) {
    if (value == 0)
        return;
    prf_print_margin(out, indentation);
    out << value << ' ' << name;
    if (value != 1)
        out << 's';
    if (total != 0)
        out << " out of " << total;
    out << ' ' << result << '\n';
}

char const* prf_result_word(test_results const& r) {
    if (r.passed())
        return "passed";
    if (r.skipped)
        return "skipped";
    if (r.aborted)
        return "aborted";
    return "failed";
}

char const* prf_plural(unsigned long n) { return n != 1 ? "s" : ""; }

} // namespace

void plain_report_formatter::results_report_start(std::ostream& out) {
    indentation = 0;
    out << '\n';
}

void plain_report_formatter::results_report_finish(std::ostream& out) { out.flush(); }

void plain_report_formatter::test_unit_report_start(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);

    prf_print_margin(out, indentation);
    out << "Test " << (tu.unit_type == unit_type_case ? "case " : "suite ") << '"' << tu.unit_name << "\" "
        << prf_result_word(r);
    if (r.skipped) {
        out << '\n';
        indentation += 2;
        return;
    }

    unsigned long const assertions_total = r.assertions_passed + r.assertions_failed;
    unsigned long const cases_total = r.test_cases_passed + r.test_cases_failed + r.test_cases_skipped;
    if (assertions_total != 0 || cases_total != 0)
        out << " with:";
    out << '\n';
    indentation += 2;

    print_stat_value(out, r.assertions_passed, indentation, assertions_total, "assertion", "passed");
    print_stat_value(out, r.assertions_failed, indentation, assertions_total, "assertion", "failed");
    print_stat_value(out, r.expected_failures, indentation, 0, "failure", "expected");
    print_stat_value(out, r.test_cases_passed, indentation, cases_total, "test case", "passed");
    print_stat_value(out, r.test_cases_failed, indentation, cases_total, "test case", "failed");
    print_stat_value(out, r.test_cases_skipped, indentation, cases_total, "test case", "skipped");
    out << '\n';
}

void plain_report_formatter::test_unit_report_finish(test_unit const&, std::ostream&) { indentation -= 2; }

void plain_report_formatter::do_confirmation_report(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);

    if (r.passed()) {
        out << "*** No errors detected\n";
        return;
    }
    if (r.skipped) {
        out << "*** Test " << tu.type_name << " skipped \n";
        return;
    }
    if (r.assertions_failed == 0) {
        out << "*** errors detected in test " << tu.type_name << " \"" << tu.unit_name
            << "\"; see standard output for details\n";
        return;
    }
    out << "*** " << r.assertions_failed << " failure" << prf_plural(r.assertions_failed) << " detected";
    if (r.expected_failures != 0)
        out << " (" << r.expected_failures << " failure" << prf_plural(r.expected_failures) << " expected)";
    out << " in test " << tu.type_name << " \"" << tu.unit_name << "\"\n";
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
