#ifndef ORVEL_TEST_IMPL_OUTPUT_PLAIN_REPORT_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_PLAIN_REPORT_FORMATTER_IPP

#include <orvel/test/detail/color.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/output/plain_report_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace plain_report {

// One counter line, such as "3 assertions out of 4 passed"; nothing for a zero counter. A margin is
// an empty text in a field of that width, so the stream's fill character repeats.
void print_stat_value(ut_detail::text_writer& out, unsigned long value, unsigned long indentation,
                      unsigned long total, char const* name, char const* result) {
    if (value == 0)
        return;
    out.margin(static_cast<std::streamsize>(indentation));
    out << value << ' ' << name;
    if (value != 1)
        out << 's';
    if (total != 0)
        out << " out of " << total;
    out << ' ' << result << '\n';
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

char const* plural(unsigned long n) { return n != 1 ? "s" : ""; }

// The colour of a result: passed, failed or aborted; none for a skipped unit.
char const* result_color(test_results const& r) {
    if (r.passed())
        return ut_detail::color_success;
    return r.skipped ? nullptr : ut_detail::color_failure;
}

// Colours what is written between its making and its end, when the report's stream is coloured.
class colored_span {
public:
    colored_span(ut_detail::text_writer& out, bool colored, char const* color)
        : out_(out), colored_(colored && color != nullptr) {
        if (colored_)
            out_ << color;
    }
    colored_span(colored_span const&) = delete;
    colored_span& operator=(colored_span const&) = delete;
    ~colored_span() {
        if (colored_)
            out_ << ut_detail::color_end;
    }

private:
    ut_detail::text_writer& out_;
    bool const colored_;
};

// The header line and the counter lines of a unit; the indentation is raised by 2.
void write_block(ut_detail::text_writer& out, bool colored, test_unit const& tu, test_results const& r,
                 unsigned long& indentation) {
    out.margin(static_cast<std::streamsize>(indentation));
    out << "Test " << (tu.unit_type == unit_type_case ? "case " : "suite ") << '"' << tu.unit_name << "\" ";
    {
        colored_span const span(out, colored, result_color(r));
        out << result_word(r);
    }
    if (r.skipped) {
        const_string const reason = results_collector.skip_reason(tu.identifier);
        if (!reason.is_empty()) {
            out << ": ";
            out.write(reason);
        }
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

// The confirmation line without its newline.
void write_confirmation_text(ut_detail::text_writer& out, test_unit const& tu, test_results const& r) {
    if (r.passed()) {
        out << "*** No errors detected";
        return;
    }
    if (r.skipped) {
        out << "*** Test " << tu.type_name << " skipped ";
        return;
    }
    if (r.assertions_failed == 0) {
        out << "*** errors detected in test " << tu.type_name << " \"" << tu.unit_name
            << "\"; see standard output for details";
        return;
    }
    out << "*** " << r.assertions_failed << " failure" << plural(r.assertions_failed) << " detected";
    if (r.expected_failures != 0)
        out << " (" << r.expected_failures << " failure" << plural(r.expected_failures) << " expected)";
    out << " in test " << tu.type_name << " \"" << tu.unit_name << '"';
}

void write_confirmation(ut_detail::text_writer& out, bool colored, test_unit const& tu,
                        test_results const& r) {
    {
        colored_span const span(out, colored, result_color(r));
        write_confirmation_text(out, tu, r);
    }
    out << '\n';
}

} // namespace plain_report
} // namespace ut_detail

namespace output {

void plain_report_formatter::results_report_start(std::ostream& out) {
    indentation = 0;
    colored = ut_detail::report_colors(out);
    out << '\n';
}

void plain_report_formatter::results_report_finish(std::ostream& out) { out.flush(); }

void plain_report_formatter::test_unit_report_start(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);
    ut_detail::text_writer writer(out, ut_detail::report_composition_writing_to(out));
    ut_detail::plain_report::write_block(writer, colored, tu, r, indentation);
}

void plain_report_formatter::test_unit_report_finish(test_unit const&, std::ostream&) { indentation -= 2; }

void plain_report_formatter::do_confirmation_report(test_unit const& tu, std::ostream& out) {
    test_results const& r = results_collector.results(tu.identifier);
    ut_detail::text_writer writer(out, ut_detail::report_composition_writing_to(out));
    ut_detail::plain_report::write_confirmation(writer, colored, tu, r);
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
