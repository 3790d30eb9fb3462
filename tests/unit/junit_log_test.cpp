// The JUnit log in an in-process run: a document that is complete whenever test_finish comes,
// also in the middle of a test case, as when a signal ends the run.
#include <orvel/test/framework.hpp>
#include <orvel/test/junit_log.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>

#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

using namespace orvel::unit_test;
using test_support::make_case;
using test_support::make_suite;

namespace {

// Runs the suite with the results collector and a JUnit log as the only observers.
class JunitLog : public ::testing::Test {
protected:
    void SetUp() override {
        framework::reset_observers();
        framework::register_observer(results_collector);
        framework::register_observer(junit);
    }
    void TearDown() override { framework::reset_observers(); }

    void run(test_suite* ts) { framework::run(ts, false); }

    std::ostringstream out;
    junit_log junit{out};
};

std::size_t count_of(std::string const& text, std::string const& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(JunitLog, SuitesWithCasesOfTheirOwnBecomeTestsuitesWithTheirCounts) {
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
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}

TEST_F(JunitLog, TestFinishDuringACaseCompletesTheDocumentAndEndsIt) {
    test_suite* const outer = make_suite("outer", {make_case("first")});
    outer->add(make_suite("inner", {make_case("hangs", [this] { junit.test_finish(); })}));
    outer->add(make_case("after"));
    run(outer);
    std::string const doc = out.str();
    // The running case is reported as interrupted, every open suite is closed, and what the run
    // did after the document was complete is not added to it.
    EXPECT_NE(doc.find("<testcase classname=\"outer.inner\" name=\"hangs\" time=\"0.000000\">\n"
                       "      <error type=\"interrupted\" message=\"the run ended while this test case was "
                       "running\">the run ended while this test case was running</error>\n"),
              std::string::npos);
    EXPECT_EQ(count_of(doc, "<testsuite "), 2u);
    EXPECT_EQ(count_of(doc, "</testsuite>"), 2u);
    EXPECT_EQ(doc.find("name=\"after\""), std::string::npos);
    EXPECT_EQ(count_of(doc, "</testsuites>"), 1u);
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}

TEST_F(JunitLog, ASkippedSuiteListsEveryCaseBelowItAsSkipped) {
    test_case* const gate = make_case("gate", [] { throw 1; });
    test_suite* const blocked =
        make_suite("blocked", {make_case("x"), make_suite("deeper", {make_case("y")})});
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
    EXPECT_EQ(count_of(doc, "<skipped message=\"a prerequisite did not pass\"/>"), 2u);
}

// The JUnit log alone sees the events of a run whose cases took the given times (outside a run,
// the results collector could not check the cases' expected failures).
TEST_F(JunitLog, ATestsuitesTimeIsTheSumOfItsCasesTimes) {
    test_case* const a = make_case("a");
    test_case* const b = make_case("b");
    test_case* const c = make_case("c");
    test_suite* const inner = make_suite("inner", {c});
    test_suite* const top = make_suite("top", {a, b, inner});
    junit.test_start(3);
    junit.test_unit_start(*top);
    for (auto const& timed : {std::make_pair(a, 1500000ul), std::make_pair(b, 250001ul)}) {
        junit.test_unit_start(*timed.first);
        junit.test_unit_finish(*timed.first, timed.second);
    }
    junit.test_unit_start(*inner);
    junit.test_unit_start(*c);
    junit.test_unit_finish(*c, 7);
    junit.test_unit_finish(*inner, 0);
    junit.test_unit_finish(*top, 0);
    junit.test_finish();
    std::string const doc = out.str();
    auto const suite_line = [&doc](std::string const& name) {
        std::size_t const at = doc.find("<testsuite name=\"" + name + "\"");
        return at == std::string::npos ? std::string() : doc.substr(at, doc.find('\n', at) - at);
    };
    EXPECT_NE(suite_line("top.inner").find(" time=\"0.000007\">"), std::string::npos) << doc;
    EXPECT_NE(suite_line("top").find(" time=\"1.750001\">"), std::string::npos) << doc;
    EXPECT_NE(doc.find("name=\"a\" time=\"1.500000\""), std::string::npos);
    EXPECT_NE(doc.find("name=\"b\" time=\"0.250001\""), std::string::npos);
}

TEST_F(JunitLog, ARunInsideATestCaseBelongsToThatCase) {
    test_suite* const inner_tree = make_suite("inner tree", {make_case("inner")});
    test_suite* const outer = make_suite("outer", {make_case("runs_a_tree",
                                                             [inner_tree] {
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
    EXPECT_NE(doc.find("<testcase classname=\"outer\" name=\"after\""), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - 14), "</testsuites>\n");
}
