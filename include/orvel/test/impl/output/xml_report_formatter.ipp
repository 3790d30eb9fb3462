#ifndef ORVEL_TEST_IMPL_OUTPUT_XML_REPORT_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_XML_REPORT_FORMATTER_IPP

#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/xml_escape.hpp>
#include <orvel/test/output/xml_report_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace xml_report {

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

void print_count(ut_detail::text_writer& out, char const* attribute, unsigned long value) {
    out << ' ' << attribute << "=\"" << value << '"';
}

} // namespace xml_report
} // namespace ut_detail

namespace output {

void xml_report_formatter::results_report_start(std::ostream& out) { out << "<TestResult>"; }

void xml_report_formatter::results_report_finish(std::ostream& out) { out << "</TestResult>"; }

void xml_report_formatter::test_unit_report_start(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);
    std::ostream& composing = out;
    ut_detail::text_writer writer(out, ut_detail::report_composition_writing_to(out));

    writer << '<' << ut_detail::xml_report::element_name(tu) << " name=\"";
    print_escaped(composing, tu.unit_name);
    writer << "\" result=\"";
    print_escaped(composing, ut_detail::xml_report::result_word(r));
    writer << '"';
    ut_detail::xml_report::print_count(writer, "assertions_passed", r.assertions_passed);
    ut_detail::xml_report::print_count(writer, "assertions_failed", r.assertions_failed);
    ut_detail::xml_report::print_count(writer, "expected_failures", r.expected_failures);
    const_string const reason = results_collector.skip_reason(tu.identifier);
    if (!reason.is_empty()) {
        writer << " reason=\"";
        print_escaped(composing, reason);
        writer << '"';
    }
    if (tu.unit_type != unit_type_case) {
        ut_detail::xml_report::print_count(writer, "test_cases_passed", r.test_cases_passed);
        ut_detail::xml_report::print_count(writer, "test_cases_failed", r.test_cases_failed);
        ut_detail::xml_report::print_count(writer, "test_cases_skipped", r.test_cases_skipped);
    }
    writer << '>';
}

void xml_report_formatter::test_unit_report_finish(test_unit const& tu, std::ostream& out) {
    ut_detail::text_writer writer(out, ut_detail::report_composition_writing_to(out));
    writer << "</" << ut_detail::xml_report::element_name(tu) << '>';
}

void xml_report_formatter::do_confirmation_report(test_unit const& tu, std::ostream& out) {
    test_unit_report_start(tu, out);
    test_unit_report_finish(tu, out);
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
