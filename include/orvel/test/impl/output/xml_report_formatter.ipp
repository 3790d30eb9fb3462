#ifndef ORVEL_TEST_IMPL_OUTPUT_XML_REPORT_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_XML_REPORT_FORMATTER_IPP

#include <orvel/test/detail/xml_escape.hpp>
#include <orvel/test/output/xml_report_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace output {

namespace xml_report_detail {

char const* element_name(test_unit const& tu) {
    return tu.unit_type == unit_type_case ? "TestCase" : "TestSuite";
}

char const* result_word(test_results const& r) {
    if (r.passed())
        return "passed";
    if (r.skipped)
        return "skipped";
    if (r.aborted)
        return "aborted";
    return "failed";
}

void print_count(std::ostream& out, char const* attribute, unsigned long value) {
    out << ' ' << attribute << "=\"" << value << '"';
}

} // namespace xml_report_detail

void xml_report_formatter::results_report_start(std::ostream& out) { out << "<TestResult>"; }

void xml_report_formatter::results_report_finish(std::ostream& out) { out << "</TestResult>"; }

void xml_report_formatter::test_unit_report_start(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);

    out << '<' << xml_report_detail::element_name(tu) << " name=\"";
    print_escaped(out, tu.unit_name);
    out << "\" result=\"";
    print_escaped(out, xml_report_detail::result_word(r));
    out << '"';
    xml_report_detail::print_count(out, "assertions_passed", r.assertions_passed);
    xml_report_detail::print_count(out, "assertions_failed", r.assertions_failed);
    xml_report_detail::print_count(out, "expected_failures", r.expected_failures);
    if (tu.unit_type != unit_type_case) {
        xml_report_detail::print_count(out, "test_cases_passed", r.test_cases_passed);
        xml_report_detail::print_count(out, "test_cases_failed", r.test_cases_failed);
        xml_report_detail::print_count(out, "test_cases_skipped", r.test_cases_skipped);
    }
    out << '>';
}

void xml_report_formatter::test_unit_report_finish(test_unit const& tu, std::ostream& out) {
    out << "</" << xml_report_detail::element_name(tu) << '>';
}

void xml_report_formatter::do_confirmation_report(test_unit const& tu, std::ostream& out) {
    test_unit_report_start(tu, out);
    test_unit_report_finish(tu, out);
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
