// The plain and the XML report formats over arbitrary trees, names and result records: each report
// at each level must be exactly the text that the reference below derives from the same records,
// and the XML report must parse and be valid against the report schema.
#include "fuzz_support.hpp"
#include "unit_pool.hpp"
#include "xml_reader.hpp"

#include <orvel/test/report_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

int test_main(int, char**) { return 0; }

namespace {

using orvel::unit_test::test_results;
using orvel_fuzz::unit_pool;

void no_body() {}

// The pool is built on the first call and lives as long as the process, so its 8 suites and 16
// cases are registered once and every input works on the same 24 units.
unit_pool& pool() {
    static unit_pool the_pool(no_body);
    return the_pool;
}

// The cast allows writes to the collector's own record, so the counts can be made up without
// running a unit.
test_results& record_of(unit_pool::node const& n) {
    return const_cast<test_results&>(orvel::unit_test::results_collector.results(n.unit->identifier));
}

// Mostly small counts, where the singular and plural forms and the zero cases live; now and then
// a large one.
unsigned long consume_count(FuzzedDataProvider& in) {
    std::uint8_t const choice = in.ConsumeIntegral<std::uint8_t>();
    // Seven byte values in eight end here: 6 gives 2 and 223 gives 3. Bytes 224 to 255 go on to a
    // full number.
    if (choice < 224)
        return choice % 4;
    // Only 32 bits are drawn, so that where unsigned long has 64 bits the sums of two or three
    // counts in plain_block cannot wrap.
    return in.ConsumeIntegral<std::uint32_t>();
}

// The fields are drawn independently, so a record may be skipped and aborted at once, and a
// suite's counts need not add up from its members. The order of the reads decides which input
// bytes reach which field; changing it gives saved inputs another meaning.
void fill_record(test_results& r, FuzzedDataProvider& in) {
    r.assertions_passed = consume_count(in);
    r.assertions_failed = consume_count(in);
    r.expected_failures = consume_count(in);
    r.test_cases_passed = consume_count(in);
    r.test_cases_failed = consume_count(in);
    r.test_cases_skipped = consume_count(in);
    r.aborted = in.ConsumeBool();
    // One value in four sets the flag. A skipped unit hides its members in both formats, so a
    // higher share would cut off more of the trees near the root.
    r.skipped = in.ConsumeIntegralInRange<int>(0, 3) == 0;
}

// Failures up to the expected number are tolerated: 2 failed with 2 expected passes, 3 failed with
// 2 expected does not. A failed test case is never offset this way.
bool passes(test_results const& r) {
    return !r.skipped && r.test_cases_failed == 0 && r.assertions_failed <= r.expected_failures && !r.aborted;
}

// The order of the tests settles records with several flags: one that is both skipped and aborted
// reads "skipped".
char const* result_word(test_results const& r) {
    if (passes(r))
        return "passed";
    if (r.skipped)
        return "skipped";
    if (r.aborted)
        return "aborted";
    return "failed";
}

std::string plural(unsigned long n) { return n == 1 ? "" : "s"; }

// A zero value gives no line, and a zero total leaves out the share. With value 1 and total 3 the
// line reads "1 assertion out of 3 passed", with value 2 and total 0 "2 failures expected".
void plain_counter(std::string& out, std::size_t margin, unsigned long value, unsigned long total,
                   char const* name, char const* word) {
    if (value == 0)
        return;
    out.append(margin, ' ');
    out += std::to_string(value) + " " + name + plural(value);
    if (total != 0)
        out += " out of " + std::to_string(total);
    out += std::string(" ") + word + "\n";
}

void plain_block(std::string& out, std::size_t i, std::size_t margin, bool detailed) {
    unit_pool::node const& n = pool().nodes[i];
    test_results const& r = record_of(n);
    out.append(margin, ' ');
    out += std::string("Test ") + (n.is_suite ? "suite " : "case ") + '"' + n.unit->unit_name + "\" " +
           result_word(r);
    // A skipped unit ends with its title line: no counters, no blank line and no members, even in
    // the detailed report.
    if (r.skipped) {
        out += "\n";
        return;
    }
    unsigned long const assertions = r.assertions_passed + r.assertions_failed;
    unsigned long const cases = r.test_cases_passed + r.test_cases_failed + r.test_cases_skipped;
    // Expected failures do not count here. A record with nothing but 2 expected failures has a
    // title without " with:", yet its counter line still follows.
    if (assertions != 0 || cases != 0)
        out += " with:";
    out += "\n";
    plain_counter(out, margin + 2, r.assertions_passed, assertions, "assertion", "passed");
    plain_counter(out, margin + 2, r.assertions_failed, assertions, "assertion", "failed");
    plain_counter(out, margin + 2, r.expected_failures, 0, "failure", "expected");
    plain_counter(out, margin + 2, r.test_cases_passed, cases, "test case", "passed");
    plain_counter(out, margin + 2, r.test_cases_failed, cases, "test case", "failed");
    plain_counter(out, margin + 2, r.test_cases_skipped, cases, "test case", "skipped");
    // The blank line closes the unit's own counters and so stands before its first member.
    out += "\n";
    // The recursion ends because the pool puts each unit under at most one parent, so a tree has
    // no cycles.
    if (detailed)
        for (std::size_t const m : n.members)
            plain_block(out, m, margin + 2, detailed);
}

std::string plain_confirmation(std::size_t i) {
    unit_pool::node const& n = pool().nodes[i];
    test_results const& r = record_of(n);
    std::string const type = n.is_suite ? "suite" : "case";
    if (passes(r))
        return "*** No errors detected\n";
    if (r.skipped)
        return "*** Test " + type + " skipped \n";
    // A record that gets here was aborted or has failed test cases, but there is no failed
    // assertion to count.
    if (r.assertions_failed == 0)
        return "*** errors detected in test " + type + " \"" + n.unit->unit_name +
               "\"; see standard output for details\n";
    // With 3 failed and 1 expected, the line becomes "*** 3 failures detected (1 failure expected)
    // in test", followed by the type and the quoted name.
    std::string line =
        "*** " + std::to_string(r.assertions_failed) + " failure" + plural(r.assertions_failed) + " detected";
    if (r.expected_failures != 0)
        line += " (" + std::to_string(r.expected_failures) + " failure" + plural(r.expected_failures) +
                " expected)";
    return line + " in test " + type + " \"" + n.unit->unit_name + "\"\n";
}

// Each plain report starts with an empty line. The confirmation looks at the root's record alone;
// the short and the detailed report share plain_block and differ only in whether it descends.
std::string expected_plain(orvel::unit_test::report_level level) {
    std::string out = "\n";
    if (level == orvel::unit_test::report_confirm)
        out += plain_confirmation(pool().root);
    else
        plain_block(out, pool().root, 0, level == orvel::unit_test::report_detailed);
    return out;
}

void xml_count(std::string& out, char const* name, unsigned long value) {
    out += std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// Unlike the plain report, this one writes zero counters too, and a skipped unit keeps all its
// attributes and loses only its members. An element without members still gets a separate end tag.
void xml_element(std::string& out, std::size_t i, bool detailed) {
    unit_pool::node const& n = pool().nodes[i];
    test_results const& r = record_of(n);
    char const* const element = n.is_suite ? "TestSuite" : "TestCase";
    out += std::string("<") + element + " name=\"" + orvel_fuzz::expected_xml_text(n.unit->unit_name).markup +
           "\" result=\"" + result_word(r) + "\"";
    xml_count(out, "assertions_passed", r.assertions_passed);
    xml_count(out, "assertions_failed", r.assertions_failed);
    xml_count(out, "expected_failures", r.expected_failures);
    if (n.is_suite) {
        xml_count(out, "test_cases_passed", r.test_cases_passed);
        xml_count(out, "test_cases_failed", r.test_cases_failed);
        xml_count(out, "test_cases_skipped", r.test_cases_skipped);
    }
    out += ">";
    if (detailed && !r.skipped)
        for (std::size_t const m : n.members)
            xml_element(out, m, detailed);
    out += std::string("</") + element + ">";
}

std::string expected_xml(orvel::unit_test::report_level level) {
    std::string out = "<TestResult>";
    xml_element(out, pool().root, level == orvel::unit_test::report_detailed);
    return out + "</TestResult>";
}

// The reporter is given the stream once, on the first call, and writes to it in all later ones, so
// the stream has to be static.
std::string make_report(orvel::unit_test::report_level level) {
    static std::ostringstream out;
    static bool const stream_set = (orvel::unit_test::results_reporter::set_stream(out), true);
    (void)stream_set;
    // Without this the text of the previous report would stand in front of the new one.
    out.str(std::string());
    orvel::unit_test::results_reporter::make_report(level, pool().root_id());
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace orvel::unit_test;
    FuzzedDataProvider in(data, size);
    pool().build(in);
    // The tree must be built first, since preorder names the records to fill. Records of units
    // outside the tree keep the values of earlier inputs.
    for (std::size_t const i : pool().preorder)
        fill_record(record_of(pool().nodes[i]), in);

    report_level const levels[] = {report_confirm, report_short, report_detailed};
    results_reporter::set_format(output_plain);
    for (report_level const level : levels) {
        std::string const actual = make_report(level);
        std::string const expected = expected_plain(level);
        FUZZ_CHECK(actual == expected, "expected:\n" + orvel_fuzz::visible(expected) + "\nactual:\n" +
                                           orvel_fuzz::visible(actual));
    }
    results_reporter::set_format(output_xml);
    for (report_level const level : levels) {
        std::string const actual = make_report(level);
        std::string const expected = expected_xml(level);
        FUZZ_CHECK(actual == expected, "expected:\n" + orvel_fuzz::visible(expected) + "\nactual:\n" +
                                           orvel_fuzz::visible(actual));
        // The comparison above would miss a mistake that the reference shares with the reporter;
        // parsing and validating the text does not depend on the reference.
        orvel_fuzz::xml_document const doc(actual);
        FUZZ_CHECK(doc.well_formed(), doc.errors() + orvel_fuzz::visible(actual));
        FUZZ_CHECK(doc.valid(orvel_fuzz::report_schema()), doc.errors() + orvel_fuzz::visible(actual));
    }
    return 0;
}
