// The JUnit log in an in-process run: a document that is complete whenever test_finish comes,
// also in the middle of a test case, as when a signal ends the run.
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/junit_log.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>

#include "support/log_capture.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

using namespace orvel::unit_test;
using test_support::make_case;
using test_support::make_suite;

namespace {

// A clock that the test sets: the JUnit log's times are differences of its readings.
unsigned long s_now = 0;
unsigned long set_clock() { return s_now; }

// Runs the suite with the results collector and a JUnit log as the only observers; the JUnit log's
// clock stands still unless a test moves it.
class JunitLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The framework's list of observers is shared by the whole process, so it is emptied first
        // and nothing registered earlier takes part.
        framework::reset_observers();
        framework::register_observer(results_collector);
        framework::register_observer(junit);
    }
    // The framework outlives the fixture, so junit has to leave its list before the member is
    // destroyed.
    void TearDown() override { framework::reset_observers(); }

    void run(test_suite* ts) { framework::run(ts, false); }

    std::ostringstream out;
    junit_log junit{out, &set_clock};
};

// The search resumes one character after each match, so overlapping matches count too. Callers
// search for "<testsuite " with its trailing space, which keeps the root element <testsuites> out
// of the count.
std::size_t count_of(std::string const& text, std::string const& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(JunitLog, SuitesWithCasesOfTheirOwnBecomeTestsuitesWithTheirCounts) {
    // "empty" has no cases and gets no element, which leaves two. A suite counts its own cases and
    // not those of nested suites: top reports tests="1" for "a", although two more run below it.
    // Throwing an int makes "c" an error of unknown type and not a failure.
    run(make_suite("top", {make_case("a"), make_suite("empty", {}),
                           make_suite("inner", {make_case("b"), make_case("c", [] { throw 1; })})}));
    std::string const doc = out.str();
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n", 0), 0u);
    EXPECT_EQ(count_of(doc, "<testsuite "), 2u);
    EXPECT_NE(doc.find("<testsuite name=\"top.inner\" tests=\"2\" failures=\"0\" errors=\"1\" skipped=\"0\""),
              std::string::npos);
    EXPECT_NE(doc.find("<testsuite name=\"top\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"0\""),
              std::string::npos);
    EXPECT_NE(doc.find("<testcase classname=\"top.inner\" name=\"c\""), std::string::npos);
    EXPECT_NE(doc.find("<error type=\"exception\" message=\"unknown type\">"), std::string::npos);
    // "</testsuites>" and its newline are 14 characters, so this checks that nothing follows the
    // closing tag.
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}

TEST_F(JunitLog, TestFinishDuringACaseCompletesTheDocumentAndEndsIt) {
    test_suite* const outer = make_suite("outer", {make_case("first")});
    outer->add(make_suite("inner", {make_case("hangs", [this] { junit.test_finish(); })}));
    outer->add(make_case("after"));
    run(outer);
    std::string const doc = out.str();
    // The running case is reported as interrupted, every open suite is closed, the case the run
    // had not reached is skipped, and what the run did after the document was complete is not
    // added to it.
    EXPECT_NE(doc.find("<testcase classname=\"outer.inner\" name=\"hangs\" time=\"0.000000\">\n"
                       "      <error type=\"interrupted\" message=\"the run ended while this test case was "
                       "running\">the run ended while this test case was running</error>\n"),
              std::string::npos);
    EXPECT_EQ(count_of(doc, "<testsuite "), 2u);
    EXPECT_EQ(count_of(doc, "</testsuite>"), 2u);
    EXPECT_EQ(count_of(doc, "name=\"after\""), 1u);
    EXPECT_NE(doc.find("name=\"after\" time=\"0.000000\">\n"
                       "      <skipped message=\"the run ended before this test case ran\"/>"),
              std::string::npos)
        << doc;
    EXPECT_EQ(count_of(doc, "</testsuites>"), 1u);
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}

// Every selected case that a fatal error kept from running is skipped with the reason, in the suite it
// belongs to; a disabled one keeps its own reason, and one that is not selected stays out.
TEST_F(JunitLog, AFatalErrorListsEveryCaseItKeptFromRunningAsSkipped) {
    test_case* const unselected = make_case("unselected");
    unselected->selected = false;
    test_case* const off = make_case("off");
    off->disabled = true;
    test_suite* const inner = make_suite(
        "inner",
        {make_case("ran"),
         make_case("stops", [] { throw orvel::execution_exception(orvel::error_system_fatal, "x"); }),
         make_case("next"), make_suite("deeper", {make_case("deep")})});
    run(make_suite("top", {inner, make_case("later"), unselected, off}));
    std::string const doc = out.str();
    std::string const skipped = "      <skipped message=\"the run stopped at a fatal error in test case "
                                "&quot;inner/stops&quot;\"/>\n";
    for (char const* name : {"next", "deep", "later"})
        EXPECT_NE(doc.find(std::string("name=\"") + name + "\" time=\"0.000000\">\n" + skipped),
                  std::string::npos)
            << name << "\n"
            << doc;
    EXPECT_NE(doc.find("name=\"off\" time=\"0.000000\">\n      <skipped message=\"disabled\"/>"),
              std::string::npos);
    EXPECT_EQ(doc.find("unselected"), std::string::npos);
    EXPECT_NE(doc.find("<testsuite name=\"top.inner\" tests=\"3\" failures=\"0\" errors=\"1\" skipped=\"1\""),
              std::string::npos);
    EXPECT_NE(
        doc.find(
            "<testsuite name=\"top.inner.deeper\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"1\""),
        std::string::npos);
    EXPECT_NE(doc.find("<testsuite name=\"top\" tests=\"2\" failures=\"0\" errors=\"0\" skipped=\"2\""),
              std::string::npos);
}

TEST_F(JunitLog, ASkippedSuiteListsEveryCaseBelowItAsSkipped) {
    test_case* const gate = make_case("gate", [] { throw 1; });
    test_suite* const blocked =
        make_suite("blocked", {make_case("x"), make_suite("deeper", {make_case("y")})});
    // The gate throws and so does not pass, which keeps the whole blocked suite from running.
    blocked->depends_on(gate);
    run(make_suite("top", {gate, blocked}));
    std::string const doc = out.str();
    EXPECT_NE(
        doc.find(
            "<testsuite name=\"top.blocked.deeper\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"1\""),
        std::string::npos);
    EXPECT_NE(
        doc.find("<testsuite name=\"top.blocked\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"1\""),
        std::string::npos);
    // One for x and one for y. Cases that never started are still listed, each under its own
    // suite; the gate did run and is not among them.
    EXPECT_EQ(count_of(doc, "<skipped message=\"a prerequisite did not pass\"/>"), 2u);
}

// The JUnit log alone sees the events of a run whose cases took the given wall-clock times
// (outside a run, the results collector could not check the cases' expected failures). The
// processor times the events carry are not the cases' times.
TEST_F(JunitLog, ATestsuitesTimeIsTheSumOfItsCasesTimes) {
    std::ostringstream timed_out;
    junit_log clocked(timed_out, &set_clock);
    test_case* const a = make_case("a");
    test_case* const b = make_case("b");
    test_case* const c = make_case("c");
    test_suite* const inner = make_suite("inner", {c});
    test_suite* const top = make_suite("top", {a, b, inner});
    s_now = 1000;
    clocked.test_start(3);
    clocked.test_unit_start(*top);
    for (auto const& timed : {std::make_pair(a, 1500000ul), std::make_pair(b, 250001ul)}) {
        clocked.test_unit_start(*timed.first);
        s_now += timed.second;
        clocked.test_unit_finish(*timed.first, 3);
    }
    clocked.test_unit_start(*inner);
    clocked.test_unit_start(*c);
    s_now += 7;
    clocked.test_unit_finish(*c, 900000);
    clocked.test_unit_finish(*inner, 0);
    s_now += 5000000;
    clocked.test_unit_finish(*top, 0);
    clocked.test_finish();
    std::string const doc = timed_out.str();
    auto const suite_line = [&doc](std::string const& name) {
        std::size_t const at = doc.find("<testsuite name=\"" + name + "\"");
        return at == std::string::npos ? std::string() : doc.substr(at, doc.find('\n', at) - at);
    };
    EXPECT_NE(suite_line("top.inner").find(" time=\"0.000007\">"), std::string::npos) << doc;
    EXPECT_NE(suite_line("top").find(" time=\"1.750001\">"), std::string::npos) << doc;
    EXPECT_NE(doc.find("name=\"a\" time=\"1.500000\""), std::string::npos);
    EXPECT_NE(doc.find("name=\"b\" time=\"0.250001\""), std::string::npos);
}

// A case that is still running when the run ends gets the time it ran until then.
TEST_F(JunitLog, ACaseTheRunEndedDuringHasTheTimeItRanSoFar) {
    std::ostringstream timed_out;
    junit_log clocked(timed_out, &set_clock);
    test_case* const hangs = make_case("hangs");
    test_suite* const top = make_suite("top", {hangs});
    s_now = 10;
    clocked.test_start(1);
    clocked.test_unit_start(*top);
    clocked.test_unit_start(*hangs);
    s_now += 2000000;
    clocked.test_finish();
    EXPECT_NE(timed_out.str().find("name=\"hangs\" time=\"2.000000\">"), std::string::npos)
        << timed_out.str();
}

// Reads the processor time the run gives the last test case.
struct processor_time_reader : test_observer {
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        if (tu.unit_type == unit_type_case)
            microseconds = elapsed;
    }
    unsigned long microseconds = 0;
};

// A case that sleeps has at least its sleep as time, though it hardly used the processor.
TEST_F(JunitLog, ACaseThatSleepsHasItsWallClockTime) {
    std::ostringstream timed_out;
    junit_log timed(timed_out);
    processor_time_reader processor_time;
    framework::register_observer(timed);
    framework::register_observer(processor_time);
    run(make_suite(
        "top", {make_case("sleeps", [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); })}));
    std::string const doc = timed_out.str();
    std::string const attribute = "name=\"sleeps\" time=\"";
    std::size_t const at = doc.find(attribute);
    ASSERT_NE(at, std::string::npos) << doc;
    double const seconds = std::stod(doc.substr(at + attribute.size()));
    EXPECT_GE(seconds, 0.12) << doc;
    EXPECT_LT(seconds, 10.0) << doc;
    EXPECT_LT(processor_time.microseconds, 100000ul);
}

TEST_F(JunitLog, ARunInsideATestCaseBelongsToThatCase) {
    test_suite* const inner_tree = make_suite("inner tree", {make_case("inner")});
    test_suite* const outer = make_suite("outer", {make_case("runs_a_tree",
                                                             [inner_tree] {
                                                                 // The inner tree is not part of outer; it is run
                                                                 // twice from within a case, once with each value of
                                                                 // the flag. Neither run may start a new document or
                                                                 // add elements of its own.
                                                                 framework::run(inner_tree, false);
                                                                 framework::run(inner_tree, true);
                                                             }),
                                                   make_case("after")});
    run(outer);
    std::string const doc = out.str();
    EXPECT_EQ(count_of(doc, "<?xml"), 1u);
    EXPECT_EQ(count_of(doc, "<testsuite "), 1u);
    EXPECT_EQ(doc.find("name=\"inner\""), std::string::npos);
    EXPECT_NE(doc.find("<testcase classname=\"outer\" name=\"runs_a_tree\""), std::string::npos);
    // The log has to carry on with the outer run after the nested ones end, so the next case still
    // appears.
    EXPECT_NE(doc.find("<testcase classname=\"outer\" name=\"after\""), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}

// The log's entries reach the JUnit file through the observers, so a formatter given to the log
// after the JUnit writer was registered (in either format, or the program's own) unhooks nothing.
TEST(JunitLogEntries, AFormatterSetAfterTheJunitWriterStillGetsTheEntriesIntoTheFile) {
    std::ostringstream out;
    junit_log junit{out, &set_clock};
    {
        test_support::library_log_capture log{level_warning};
        framework::register_observer(junit);
        unit_test_log.set_formatter(new output::xml_log_formatter);
        framework::run(make_suite("top", {make_case("fails", [] { ORVEL_CHECK_EQUAL(1, 2); }),
                                          make_case("warns", [] { ORVEL_WARN(1 > 2); })}),
                       false);
        EXPECT_NE(log.text().find("<Error"), std::string::npos) << log.text();
    }
    std::string const doc = out.str();
    EXPECT_NE(doc.find("<failure type=\"assertion\" message=\"1 assertion failed\">"), std::string::npos)
        << doc;
    EXPECT_NE(doc.find("error in &quot;fails&quot;: check 1 == 2 failed [1 != 2]"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<system-out>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("warning in &quot;warns&quot;: condition 1 &gt; 2 is not satisfied"),
              std::string::npos)
        << doc;
}
