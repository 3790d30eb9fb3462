/*
 * Tests the adapter that runs a plain test_main as the single test case of a master suite. A test
 * sets s_script, then run_adapter builds the tree with init_unit_test_suite and runs its child;
 * the case calls the test_main defined here, which notes its arguments in s_script and returns or
 * throws as told. The recorder and the captured log then show what the run reported. The script
 * has to be set before the run, and SetUp resets it because it is a global that outlives each
 * fixture.
 */
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvel::unit_test;

namespace {

// What the test_main below does and what it saw.
struct test_main_script {
    int result = 0;
    bool throws = false;
    int calls = 0;
    int argc = 0;
    char** argv = nullptr;
};
// Global because test_main has a fixed signature and no way to reach the fixture.
test_main_script s_script;

// Records the events the adapter's test case causes.
struct recorder : test_observer {
    void test_unit_aborted(test_unit const&) override { events.push_back("aborted"); }
    void assertion_result(bool passed) override { events.push_back(passed ? "passed" : "failed"); }
    void exception_caught(orvel::execution_exception const& ex) override {
        events.push_back("exception " + std::to_string(ex.kind));
    }

    std::vector<std::string> events;
};

class TestMainAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        s_script = test_main_script();
        framework::register_observer(events);
        framework::register_observer(unit_test_log);
    }

    // Builds the tree with the adapter and runs its one test case.
    void run_adapter() {
        test_suite* const master = init_unit_test_suite(argc, argv);
        // Guards the index below; a failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_EQ(master->children.size(), 1u);
        framework::run(master->children[0], false);
    }

    char program[5] = "prog";
    char argument[4] = "arg";
    // Two arguments and the closing null, as main gets them, so argc is 2 and not 3.
    char* argv[3] = {program, argument, nullptr};
    int argc = 2;
    recorder events;
    // Declared after the observer, so that it unregisters the observer before it goes.
    test_support::log_capture log{level_success};
};

} // namespace

// Outside the unnamed namespace, as the adapter needs external linkage to call it.
int test_main(int argc, char** argv) {
    // Counted before the throw, so a call that throws still shows as 1.
    ++s_script.calls;
    s_script.argc = argc;
    s_script.argv = argv;
    if (s_script.throws)
        throw std::runtime_error("test_main threw");
    return s_script.result;
}

TEST_F(TestMainAdapter, BuildsAMasterSuiteWithTheOneTestCase) {
    test_suite* const master = init_unit_test_suite(argc, argv);
    EXPECT_EQ(master->unit_name, "Test Program");
    EXPECT_EQ(master->unit_type, unit_type_suite);
    ASSERT_EQ(master->children.size(), 1u);
    test_case const& tc = framework::get<test_case>(master->children[0]);
    EXPECT_EQ(tc.unit_name, "test_main_caller( argc, argv )");
    EXPECT_EQ(tc.expected_failures, 0u);
    EXPECT_EQ(tc.time_limit, 0u);
    EXPECT_EQ(&framework::get<test_suite>(master->identifier), master);
    EXPECT_EQ(s_script.calls, 0) << "building the tree must not call test_main";
}

TEST_F(TestMainAdapter, CallsTestMainOnceWithTheArgumentsItWasGiven) {
    run_adapter();
    EXPECT_EQ(s_script.calls, 1);
    EXPECT_EQ(s_script.argc, 2);
    // Compares addresses: the adapter must hand on the array itself, not a copy.
    EXPECT_EQ(s_script.argv, argv);
}

TEST_F(TestMainAdapter, OnlyAZeroResultPassesTheCheckOfTheResult) {
    std::string const check = "check test_main_result == 0 || test_main_result == orvel::exit_success ";
    struct row {
        int result;
        std::string event;
        std::string entry;
    };
    row const rows[] = {
        {0, "passed", "orvel/test/impl/test_main.ipp(39): info: " + check + "passed\n"},
        {1, "failed",
         "orvel/test/impl/test_main.ipp(39): error in \"test_main_caller( argc, argv )\": " + check +
             "failed\n"},
        {-1, "failed", "error in"},
        {201, "failed", "error in"},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.result);
        s_script.result = r.result;
        // Both records grow over the rows; without clearing them, front() and find() would still
        // see the first row's result.
        events.events.clear();
        log.stream().str("");
        run_adapter();
        ASSERT_FALSE(events.events.empty());
        EXPECT_EQ(events.events.front(), r.event) << "the adapter's check comes first";
        EXPECT_NE(log.text().find(r.entry), std::string::npos) << log.text();
    }
}

TEST_F(TestMainAdapter, AThrowingTestMainReportsNoCheckOfTheResult) {
    s_script.throws = true;
    run_adapter();
    EXPECT_EQ(s_script.calls, 1);
    ASSERT_GE(events.events.size(), 2u);
    EXPECT_EQ(events.events[0], "exception 205");
    EXPECT_EQ(events.events[1], "aborted");
    // The exception leaves test_main before there is a result to compare, so the check's text must
    // be absent.
    EXPECT_EQ(log.text().find("test_main_result"), std::string::npos) << log.text();
}
