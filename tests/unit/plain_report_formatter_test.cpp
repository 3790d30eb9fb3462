/*
 * Checks the plain text report in its detailed, short and confirmation forms by comparing whole
 * outputs. A test builds a tree of suites and cases, runs it so that there are results, and then
 * asks for the report of one unit. Tests that care about the state of the stream hand
 * results_reporter a local stream and set it back to std::cerr afterwards; one test calls the
 * formatter directly. The expected texts fix blank lines and margins too, so a change of layout
 * shows up in many of them.
 */
#include "results_test_support.hpp"
#include "support/recording_buffers.hpp"

#include <orvel/test/output/plain_report_formatter.hpp>

#include <iomanip>
#include <locale>

namespace {

using namespace results_test;
using test_support::write_recording_buffer;

class plain_report : public report_fixture {
protected:
    // The master suite of a run whose only case ended with 3 passed and 1 failed assertions.
    test_suite& three_passed_one_failed() {
        // checks(2, 1) passes two checks and fails one. The third pass is the framework's own
        // comparison of actual with expected failures, which makes 3 out of 4 in the reports.
        test_suite* master =
            make_suite("Test Program", {make_case("test_main_caller( argc, argv )", checks(2, 1))});
        run(*master);
        return *master;
    }
};

TEST_F(plain_report, detailed_report_of_three_passed_and_one_failed) {
    test_suite& master = three_passed_one_failed();
    // The suite's figures come first and its case follows two columns further in. The suite sums
    // up the assertions of its cases and also counts the cases, a line that the case's own section
    // lacks.
    EXPECT_EQ(report(report_detailed, master), "\n"
                                               "Test suite \"Test Program\" failed with:\n"
                                               "  3 assertions out of 4 passed\n"
                                               "  1 assertion out of 4 failed\n"
                                               "  1 test case out of 1 failed\n"
                                               "\n"
                                               "  Test case \"test_main_caller( argc, argv )\" failed with:\n"
                                               "    3 assertions out of 4 passed\n"
                                               "    1 assertion out of 4 failed\n"
                                               "\n");
}

TEST_F(plain_report, short_report_is_the_statistics_of_the_unit_alone) {
    test_suite& master = three_passed_one_failed();
    EXPECT_EQ(report(report_short, master), "\n"
                                            "Test suite \"Test Program\" failed with:\n"
                                            "  3 assertions out of 4 passed\n"
                                            "  1 assertion out of 4 failed\n"
                                            "  1 test case out of 1 failed\n"
                                            "\n");
    // children holds identifiers, so the unit is looked up through the framework. Reported on its
    // own, the case starts at the left margin.
    test_unit const& the_case = framework::get<test_unit>(master.children.front());
    EXPECT_EQ(report(report_short, the_case), "\n"
                                              "Test case \"test_main_caller( argc, argv )\" failed with:\n"
                                              "  3 assertions out of 4 passed\n"
                                              "  1 assertion out of 4 failed\n"
                                              "\n");
}

TEST_F(plain_report, confirmation_of_three_passed_and_one_failed) {
    test_suite& master = three_passed_one_failed();
    EXPECT_EQ(report(report_confirm, master), "\n*** 1 failure detected in test suite \"Test Program\"\n");
}

struct confirmation_case {
    char const* what;
    std::function<test_unit*()> tree;
    char const* expected;
};

TEST_F(plain_report, confirmation_lines) {
    // Expected failures excuse a unit when the numbers agree: 1 failure with 1 expected gives no
    // errors, but 3 with 1 or 2 expected still reports all 3 and puts the expected number in
    // brackets. A case that throws yields a line without a count. Both numbers choose singular or
    // plural for themselves.
    confirmation_case const cases[] = {
        {"passing suite", [] { return make_suite("S", {make_case("c", checks(2, 0))}); },
         "\n*** No errors detected\n"},
        {"skipped suite",
         [] {
             test_suite* s = make_suite("S", {make_case("c", [] {})});
             // Depending on a case that has not run makes the framework skip the whole suite.
             s->depends_on(never_run_case());
             return s;
         },
         "\n*** Test suite skipped \n"},
        {"aborted case in a suite", [] { return make_suite("S", {make_case("c", throws())}); },
         "\n*** errors detected in test suite \"S\"; see standard output for details\n"},
        {"aborted case", [] { return make_case("c", throws()); },
         "\n*** errors detected in test case \"c\"; see standard output for details\n"},
        {"two failures", [] { return make_suite("S", {make_case("c", checks(1, 2))}); },
         "\n*** 2 failures detected in test suite \"S\"\n"},
        {"three failures, one expected", [] { return make_suite("S", {make_case("c", checks(0, 3), 1)}); },
         "\n*** 3 failures detected (1 failure expected) in test suite \"S\"\n"},
        {"three failures, two expected", [] { return make_case("c", checks(0, 3), 2); },
         "\n*** 3 failures detected (2 failures expected) in test case \"c\"\n"},
        {"one failure, one expected", [] { return make_suite("S", {make_case("c", checks(0, 1), 1)}); },
         "\n*** No errors detected\n"},
    };
    for (confirmation_case const& c : cases) {
        // The tree is built here, right before its own run, and may be a suite or a single case.
        test_unit* tu = c.tree();
        run(*tu);
        EXPECT_EQ(report(report_confirm, *tu), c.expected) << c.what;
    }
}

TEST_F(plain_report, detailed_tree_with_failed_skipped_and_passing_cases_nests_by_two_columns) {
    // The master's figures are sums over the tree: failing gives 2 passed and 1 failed, passing
    // gives 1 passed, and the case short of failures gives none, hence 3 out of 4. Of the five
    // cases two pass, one fails and two are skipped, one through its own dependency and one
    // through that of its suite.
    test_case* failing = make_case("failing", checks(1, 1));
    test_case* skipped = make_case("skipped", checks(1, 0));
    skipped->depends_on(failing);
    // The second case expects one failure and has none. It still counts as passed, but the
    // comparison that did not hold adds no assertion to the totals.
    test_suite* inner =
        make_suite("inner", {make_case("passing", [] {}), make_case(
                                                              "short of failures", [] {}, 1)});
    test_suite* skipped_suite = make_suite("skipped suite", {make_case("never", [] {})});
    skipped_suite->depends_on(failing);
    test_suite* master =
        make_suite("Master", {failing, skipped, inner, new test_suite("empty"), skipped_suite});
    run(*master);

    // A unit that passes without counted assertions has a heading that ends at "passed", with no
    // "with:" after it. A skipped unit is a single line with no blank line behind it, so inner
    // follows skipped directly.
    EXPECT_EQ(report(report_detailed, *master), "\n"
                                                "Test suite \"Master\" failed with:\n"
                                                "  3 assertions out of 4 passed\n"
                                                "  1 assertion out of 4 failed\n"
                                                "  1 failure expected\n"
                                                "  2 test cases out of 5 passed\n"
                                                "  1 test case out of 5 failed\n"
                                                "  2 test cases out of 5 skipped\n"
                                                "\n"
                                                "  Test case \"failing\" failed with:\n"
                                                "    2 assertions out of 3 passed\n"
                                                "    1 assertion out of 3 failed\n"
                                                "\n"
                                                "  Test case \"skipped\" skipped\n"
                                                "  Test suite \"inner\" passed with:\n"
                                                "    1 assertion out of 1 passed\n"
                                                "    1 failure expected\n"
                                                "    2 test cases out of 2 passed\n"
                                                "\n"
                                                "    Test case \"passing\" passed with:\n"
                                                "      1 assertion out of 1 passed\n"
                                                "\n"
                                                "    Test case \"short of failures\" passed\n"
                                                "      1 failure expected\n"
                                                "\n"
                                                "  Test suite \"empty\" passed\n"
                                                "\n"
                                                "  Test suite \"skipped suite\" skipped\n");
}

TEST_F(plain_report, expected_failures_line_has_no_total) {
    // Two failures against two expected let the case pass, though both stay in the figures: 2
    // failed, and 1 passed for the comparison itself. The expected number is no share of those 3
    // assertions.
    test_case* tc = make_case("c", checks(0, 2), 2);
    run(*tc);
    EXPECT_EQ(report(report_short, *tc), "\n"
                                         "Test case \"c\" passed with:\n"
                                         "  1 assertion out of 3 passed\n"
                                         "  2 assertions out of 3 failed\n"
                                         "  2 failures expected\n"
                                         "\n");
}

// The margins are blanks whatever fill character the stream was left with, which it gets back.
TEST_F(plain_report, margins_are_blanks_whatever_the_streams_fill_character) {
    test_suite* master = make_suite("M", {make_case("c", [] {})});
    run(*master);
    std::ostringstream out;
    // A visible fill character gives away a margin padded with the stream's own fill: nested lines
    // would start with dots.
    out.fill('.');
    results_reporter::set_stream(out);
    results_reporter::make_report(report_detailed, master->identifier);
    // results_reporter goes on using the stream it was given, so it has to let go of the local one
    // before the test ends.
    results_reporter::set_stream(std::cerr);
    EXPECT_EQ(out.str(), "\n"
                         "Test suite \"M\" passed with:\n"
                         "  1 assertion out of 1 passed\n"
                         "  1 test case out of 1 passed\n"
                         "\n"
                         "  Test case \"c\" passed with:\n"
                         "    1 assertion out of 1 passed\n"
                         "\n");
    EXPECT_EQ(out.fill(), '.');
}

TEST_F(plain_report, one_formatter_serves_reports_starting_from_the_left_margin) {
    test_suite* master = make_suite("M", {make_suite("inner", {make_case("c", [] {})})});
    run(*master);
    std::ostringstream out;
    // One formatter object writes both reports, and the unit of the first is never reported as
    // finished. results_report_start therefore has to return to the left margin by itself; a
    // formatter that kept an indentation from one report to the next would shift the second text
    // to the right.
    output::plain_report_formatter formatter;
    formatter.results_report_start(out);
    formatter.test_unit_report_start(*master, out);
    formatter.results_report_start(out);
    formatter.test_unit_report_start(*master, out);
    EXPECT_EQ(out.str(), "\n"
                         "Test suite \"M\" passed with:\n"
                         "  1 assertion out of 1 passed\n"
                         "  1 test case out of 1 passed\n"
                         "\n"
                         "\n"
                         "Test suite \"M\" passed with:\n"
                         "  1 assertion out of 1 passed\n"
                         "  1 test case out of 1 passed\n"
                         "\n");
}

TEST_F(plain_report, each_report_reaches_the_stream_in_one_write_and_one_flush) {
    test_suite* master = make_suite("M", {make_case("c", checks(1, 1))});
    run(*master);
    write_recording_buffer buffer;
    std::ostream out(&buffer);
    // unitbuf makes the stream flush after each formatted output operation, so a report put
    // together directly on it would appear as many small writes, each with its flush. The expected
    // text has one pair of brackets for the write and one bar for the flush per report, so the
    // text has to be complete before it goes to the stream.
    out.setf(std::ios_base::unitbuf);
    results_reporter::set_stream(out);
    results_reporter::make_report(report_detailed, master->identifier);
    results_reporter::make_report(report_confirm, master->identifier);
    results_reporter::set_stream(std::cerr);
    EXPECT_EQ(buffer.calls, "[\n"
                            "Test suite \"M\" failed with:\n"
                            "  2 assertions out of 3 passed\n"
                            "  1 assertion out of 3 failed\n"
                            "  1 test case out of 1 failed\n"
                            "\n"
                            "  Test case \"c\" failed with:\n"
                            "    2 assertions out of 3 passed\n"
                            "    1 assertion out of 3 failed\n"
                            "\n]|"
                            "[\n*** 1 failure detected in test suite \"M\"\n]|");
}

// Groups digits by threes with a comma.
struct grouping_by_threes : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The group size is the character with value 3, not the digit. The last size given repeats for
    // digits further left, so 1234 would come out as 1,234.
    std::string do_grouping() const override { return "\3"; }
};

// The base remembered with the stream applies; a locale and a fill do not (the report's numbers
// stay valid for whatever reads them).
TEST_F(plain_report, numbers_follow_the_base_of_the_stream_but_not_its_locale_or_fill) {
    // That makes 1234 passed and 11 failed out of 1245, enough digits for a thousands separator to
    // show; in hexadecimal the three are 4d2, b and 4dd.
    test_case* tc = make_case("c", checks(1233, 11)); // and the passed check of the expected failures
    run(*tc);
    struct settings_case {
        char const* what;
        std::function<void(std::ostream&)> set;
        char const* expected;
    };
    // In the last row the width of 3 falls on the first thing written, the newline, which gets two
    // characters in front: blanks, not the dashes set as fill. A width normally lasts for one
    // output only, yet the confirmation is padded as well, so it has to be put back for each
    // report. In the locale row the locale owns the new facet and deletes it.
    settings_case const cases[] = {
        {"hexadecimal", [](std::ostream& out) { out << std::hex; },
         "\nTest case \"c\" failed with:\n  4d2 assertions out of 4dd passed\n  b assertions out of 4dd "
         "failed\n\n"
         "\n*** b failures detected in test case \"c\"\n"},
        {"grouping locale",
         [](std::ostream& out) { out.imbue(std::locale(std::locale::classic(), new grouping_by_threes)); },
         "\nTest case \"c\" failed with:\n  1234 assertions out of 1245 passed\n  11 assertions out of "
         "1245 failed\n\n"
         "\n*** 11 failures detected in test case \"c\"\n"},
        {"width left on the stream", [](std::ostream& out) { out << std::setw(3) << std::setfill('-'); },
         "  \nTest case \"c\" failed with:\n  1234 assertions out of 1245 passed\n  11 assertions out of "
         "1245 failed\n\n"
         "  \n*** 11 failures detected in test case \"c\"\n"},
    };
    for (settings_case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        // The settings go on before set_stream, so that they are part of what is remembered with
        // the stream. Both reports then use them, which is why each expected text is the short
        // report followed by the confirmation.
        c.set(out);
        results_reporter::set_stream(out);
        results_reporter::make_report(report_short, tc->identifier);
        results_reporter::make_report(report_confirm, tc->identifier);
        results_reporter::set_stream(std::cerr);
        EXPECT_EQ(out.str(), c.expected);
    }
}

} // namespace
