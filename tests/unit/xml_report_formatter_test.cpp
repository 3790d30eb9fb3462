/*
 * Runs small suites and cases, asks the results reporter for an XML report and compares it with
 * the exact expected text. Many of the reports are also written to a file and validated by xmllint
 * against the repository's schema. Format and output stream belong to the reporter and outlast a
 * test, so the format is set before each one, and tests that install a local stream switch back to
 * std::cerr while that stream still exists. Two small stream buffers show how the report reaches
 * its stream: one counts flushes, the other keeps each write apart.
 */
#include "results_test_support.hpp"

#include <orvel/test/output/xml_report_formatter.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace results_test;

// The repository's schema of the report, found from this file's place in the tree.
std::string report_schema() {
    // The last match is used, so the repository may itself lie below another directory with this
    // name.
    std::string const here = __FILE__;
    return here.substr(0, here.rfind("/tests/unit/")) + "/docs/orvel-test-report.xsd";
}

class xml_report : public report_fixture {
protected:
    // Set anew for each test because some of them switch to the plain format or to one of their
    // own.
    void SetUp() override { results_reporter::set_format(output_xml); }

    // The report, after checking that it validates against the schema.
    std::string validated_report(report_level level, test_unit const& tu) {
        std::string const text = report(level, tu);
        // A missing xmllint fails the test with a message that says what to install. The text is
        // still returned, so the caller's comparison gives its own result.
        if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
            ADD_FAILURE() << "xmllint is missing: install libxml2-utils";
            return text;
        }
        // One file per process: CTest runs the tests of this executable side by side.
        std::string const path =
            ::testing::TempDir() + "orvel_xml_report_test_" + std::to_string(getpid()) + ".xml";
        std::ofstream(path, std::ios::binary) << text;
        // The quotes keep a path with spaces together as one argument. The validator's messages
        // are dropped, and a failure prints the whole document instead.
        std::string const command =
            "xmllint --noout --schema '" + report_schema() + "' '" + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << "not valid against the schema:\n" << text;
        std::remove(path.c_str());
        return text;
    }
};

TEST_F(xml_report, confirmation_of_a_passing_master_suite) {
    // The expected counts hold one passed assertion more than checks is asked for: checks(1, 0) is
    // reported as two.
    test_suite* master = make_suite("Test Program", {make_case("only", checks(1, 0))});
    run(*master);
    EXPECT_EQ(
        validated_report(report_confirm, *master),
        "<TestResult><TestSuite name=\"Test Program\" result=\"passed\" assertions_passed=\"2\" "
        "assertions_failed=\"0\" expected_failures=\"0\" test_cases_passed=\"1\" test_cases_failed=\"0\" "
        "test_cases_skipped=\"0\"></TestSuite></TestResult>");
}

TEST_F(xml_report, a_test_case_element_has_no_test_case_counters) {
    // One failure is expected but two occur, so the result is "failed". The test case counters
    // appear only on suites.
    test_case* tc = make_case("c", checks(0, 2), 1);
    run(*tc);
    EXPECT_EQ(
        validated_report(report_confirm, *tc),
        "<TestResult><TestCase name=\"c\" result=\"failed\" assertions_passed=\"1\" assertions_failed=\"2\" "
        "expected_failures=\"1\"></TestCase></TestResult>");
}

TEST_F(xml_report, names_are_escaped) {
    test_case* tc = make_case("a<b> & \"c\" 'd'", checks(0, 0));
    run(*tc);
    EXPECT_EQ(
        validated_report(report_confirm, *tc),
        "<TestResult><TestCase name=\"a&lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;\" result=\"passed\" "
        "assertions_passed=\"1\" assertions_failed=\"0\" expected_failures=\"0\"></TestCase></TestResult>");
}

TEST_F(xml_report, a_name_with_bytes_xml_cannot_hold_still_gives_a_valid_document) {
    // Neither the escape byte nor FF may stand in an XML document, so each is written as visible
    // text, "\x1b" and "\xff", and the document stays valid.
    test_case* tc = make_case("colour \x1b[31m and \xff byte", checks(0, 0));
    run(*tc);
    EXPECT_EQ(
        validated_report(report_confirm, *tc),
        "<TestResult><TestCase name=\"colour \\x1b[31m and \\xff byte\" result=\"passed\" "
        "assertions_passed=\"1\" assertions_failed=\"0\" expected_failures=\"0\"></TestCase></TestResult>");
}

TEST_F(xml_report, short_and_confirmation_levels_give_the_same_document) {
    test_case* tc = make_case("c", throws());
    test_suite* suite = make_suite("s", {tc, make_case("d", [] {})});
    run(*suite);
    // Both kinds of unit are compared, since a suite has attributes that a case lacks. The casts
    // give the list a single element type.
    for (test_unit const* tu : {static_cast<test_unit const*>(tc), static_cast<test_unit const*>(suite)}) {
        std::string const confirmation = validated_report(report_confirm, *tu);
        EXPECT_EQ(validated_report(report_short, *tu), confirmation) << tu->unit_name;
    }
    EXPECT_EQ(
        report(report_confirm, *tc),
        "<TestResult><TestCase name=\"c\" result=\"aborted\" assertions_passed=\"1\" assertions_failed=\"0\" "
        "expected_failures=\"0\"></TestCase></TestResult>");
}

TEST_F(xml_report, detailed_level_nests_members_and_a_skipped_suite_holds_none) {
    test_suite* skipped = make_suite("skipped", {make_case("hidden", [] {})});
    // The prerequisite has not been run, so the suite is skipped when its turn comes. This must be
    // set before run. The case inside gets no element of its own, but it is counted as skipped in
    // its suite and in the master suite.
    skipped->depends_on(never_run_case());
    test_suite* master = make_suite("M", {make_case("c", checks(0, 1)), skipped, new test_suite("empty")});
    run(*master);
    EXPECT_EQ(
        validated_report(report_detailed, *master),
        "<TestResult>"
        "<TestSuite name=\"M\" result=\"failed\" assertions_passed=\"1\" assertions_failed=\"1\" "
        "expected_failures=\"0\" test_cases_passed=\"0\" test_cases_failed=\"1\" test_cases_skipped=\"1\">"
        "<TestCase name=\"c\" result=\"failed\" assertions_passed=\"1\" assertions_failed=\"1\" "
        "expected_failures=\"0\"></TestCase>"
        "<TestSuite name=\"skipped\" result=\"skipped\" assertions_passed=\"0\" assertions_failed=\"0\" "
        "expected_failures=\"0\" test_cases_passed=\"0\" test_cases_failed=\"0\" test_cases_skipped=\"1\">"
        "</TestSuite>"
        "<TestSuite name=\"empty\" result=\"passed\" assertions_passed=\"0\" assertions_failed=\"0\" "
        "expected_failures=\"0\" test_cases_passed=\"0\" test_cases_failed=\"0\" test_cases_skipped=\"0\">"
        "</TestSuite>"
        "</TestSuite>"
        "</TestResult>");
}

// A format deriving from the XML one changes the confirmation through its own start and finish.
class tagged_xml_format : public output::xml_report_formatter {
public:
    // Writes plain brackets instead of markup, so the output shows directly which operations were
    // called and in what order.
    void test_unit_report_start(test_unit const& tu, std::ostream& out) override {
        out << "[" << tu.unit_name;
    }
    void test_unit_report_finish(test_unit const&, std::ostream& out) override { out << "]"; }
};

TEST_F(xml_report, confirmation_goes_through_the_virtual_unit_operations) {
    test_case* tc = make_case("c", [] {});
    run(*tc);
    results_reporter::set_format(new tagged_xml_format);
    // The root element still comes from the base class, and only the part for the unit changes.
    // The result is no longer valid XML, so the report is taken without validation.
    EXPECT_EQ(report(report_confirm, *tc), "<TestResult>[c]</TestResult>");
}

// Counts the flushes of the stream it serves.
class flush_counting_buffer : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // std::flush and std::endl reach a buffer through this method, so each explicit flush of the
    // stream adds one.
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST_F(xml_report, the_xml_format_never_flushes_where_the_plain_one_does_at_the_end) {
    test_case* tc = make_case("c", [] {});
    run(*tc);
    // Both formats report the same unit. The plain one serves as the control: its single flush
    // proves that the counter works, so the zero for XML means something.
    for (output_format of : {output_xml, output_plain}) {
        flush_counting_buffer buffer;
        std::ostream out(&buffer);
        results_reporter::set_format(of);
        results_reporter::set_stream(out);
        results_reporter::make_report(report_detailed, tc->identifier);
        // The buffer and its stream end with this pass of the loop, so the reporter must let go of
        // them first.
        results_reporter::set_stream(std::cerr);
        EXPECT_EQ(buffer.flushes, of == output_xml ? 0 : 1) << buffer.str();
    }
}

// Has no buffer: records each piece handed to it, as an unbuffered stream makes each a system call.
class write_recording_buffer : public std::streambuf {
public:
    std::string text;
    std::vector<std::string> writes;

protected:
    // Each call becomes one entry, so the length of writes tells how many pieces the report
    // arrived in.
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        writes.emplace_back(s, static_cast<std::size_t>(n));
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    // Single characters come here because the buffer has no space of its own, and each counts as a
    // write of length one. For end of file nothing is stored, and not_eof turns the result into a
    // value that signals success.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            xsputn(std::string(1, traits_type::to_char_type(c)).c_str(), 1);
        return traits_type::not_eof(c);
    }
};

TEST_F(xml_report, the_report_reaches_the_stream_in_one_write) {
    test_suite* master = make_suite("M", {make_case("a<b", checks(1, 0)), make_case("c", checks(0, 1))});
    run(*master);
    // The reference text comes from the fixture's usual path, taken before the recording stream is
    // installed.
    std::string const expected = report(report_detailed, *master);
    write_recording_buffer buffer;
    std::ostream out(&buffer);
    results_reporter::set_stream(out);
    results_reporter::make_report(report_detailed, master->identifier);
    // Comes before the assertion below, which leaves the function when it fails and would
    // otherwise leave the reporter with a dead stream.
    results_reporter::set_stream(std::cerr);
    // Asserted, not just expected, because the next line reads the first element. A report sent
    // tag by tag would show up here as many entries.
    ASSERT_EQ(buffer.writes.size(), 1u) << buffer.text;
    EXPECT_EQ(buffer.writes[0], expected);
}

} // namespace
