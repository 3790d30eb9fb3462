// Runs assertions in-process inside a real test case, recording what reaches the log's formatter
// and the framework's observers.
#ifndef ORVEL_TEST_TESTS_TEST_TOOLS_SUPPORT_HPP
#define ORVEL_TEST_TESTS_TEST_TOOLS_SUPPORT_HPP

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test {

using namespace orvel::unit_test;

// One written log entry: its level, place and values, the values joined by '|'.
struct recorded_entry {
    log_level level;
    std::string place;
    std::string values;
};

// Records entries, and the checkpoint named by each exception report.
class recording_formatter : public unit_test_log_formatter {
public:
    recording_formatter(std::vector<recorded_entry>& entries, std::vector<std::string>& checkpoints)
        : entries_(entries), checkpoints_(checkpoints) {}

    void log_start(std::ostream&, unsigned long) override {}
    void log_finish(std::ostream&) override {}
    void log_build_info(std::ostream&) override {}
    void test_unit_start(std::ostream&, test_unit const&) override {}
    void test_unit_finish(std::ostream&, test_unit const&, unsigned long) override {}
    void test_unit_skipped(std::ostream&, test_unit const&) override {}
    void log_exception(std::ostream&, log_checkpoint_data const& cp, const_string) override {
        checkpoints_.push_back(cp.file_name + ":" + std::to_string(cp.line_number) + " " + cp.message_text);
    }
    void log_entry_start(std::ostream&, log_entry_data const& entry, log_entry_types) override {
        entries_.push_back(
            {entry.entry_level,
             entry.file_name.to_string<std::string>() + ":" + std::to_string(entry.line_number), ""});
        first_value_ = true;
    }
    void log_entry_value(std::ostream&, const_string fragment) override {
        if (!first_value_)
            entries_.back().values += '|';
        entries_.back().values += fragment.to_string<std::string>();
        first_value_ = false;
    }
    void log_entry_finish(std::ostream&) override {}

private:
    std::vector<recorded_entry>& entries_;
    std::vector<std::string>& checkpoints_;
    bool first_value_ = true;
};

// Counts what the framework tells its observers about assertions and aborts.
class recording_observer : public test_observer {
public:
    void test_start(unsigned long) override {}
    void test_finish() override {}
    void test_aborted() override {}
    void test_unit_start(test_unit const&) override {}
    void test_unit_finish(test_unit const&, unsigned long) override {}
    void test_unit_skipped(test_unit const&) override {}
    void test_unit_aborted(test_unit const&) override { ++aborted; }
    void assertion_result(bool passed_assertion) override { ++(passed_assertion ? passed : failed); }
    void exception_caught(orvel::execution_exception const&) override {}

    int passed = 0;
    int failed = 0;
    int aborted = 0;
};

// The log at level_success through a recording formatter, the recording observer as the only
// observer; everything is put back afterwards.
class tools_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        unit_test_log << log::end();
        unit_test_log.set_stream(log_output);
        unit_test_log.set_formatter(new recording_formatter(entries, checkpoints));
        unit_test_log.set_threshold_level(level_success);
        framework::reset_observers();
        framework::register_observer(observer);
    }

    void TearDown() override {
        framework::reset_observers();
        unit_test_log << log::end();
        unit_test_log.set_threshold_level(level_error);
        unit_test_log.set_stream(std::cout);
        unit_test_log.set_format(output_plain);
    }

    // Runs body as the body of a new test case, under the framework and its monitors.
    static test_case const& run_case(std::function<void()> body, char const* name = "tools case") {
        test_case* const tc = new test_case(name, callback0<ut_detail::unused>(std::move(body)));
        framework::run(tc, false);
        return *tc;
    }

    std::string entry_texts() const {
        std::string text;
        for (recorded_entry const& e : entries)
            text += e.values + "\n";
        return text;
    }

    std::ostringstream log_output;
    std::vector<recorded_entry> entries;
    std::vector<std::string> checkpoints;
    recording_observer observer;
};

} // namespace tools_test

#endif
