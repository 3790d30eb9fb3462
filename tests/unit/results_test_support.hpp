// Small test trees run in-process with the library's own observers, for the results tests.
#ifndef ORVEL_TEST_TESTS_RESULTS_TEST_SUPPORT_HPP
#define ORVEL_TEST_TESTS_RESULTS_TEST_SUPPORT_HPP

#include <orvel/test/framework.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include "support/log_capture.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace results_test {

using namespace orvel::unit_test;

// One assertion through the assertion engine, as a test program's check would make it.
inline void check(bool holds) {
    orvel::wrap_stringstream description;
    description << "condition";
    orvel::test_tools::tt_detail::check_impl(holds, description, "results_test.cpp", 1,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

// A body making `passes` passing and then `failures` failing checks.
inline std::function<void()> checks(int passes, int failures) {
    return [=] {
        for (int i = 0; i < passes; ++i)
            check(true);
        for (int i = 0; i < failures; ++i)
            check(false);
    };
}

inline std::function<void()> throws() {
    return [] { throw std::runtime_error("thrown by the test body"); };
}

inline test_case* make_case(char const* name, std::function<void()> body,
                            unsigned long expected_failures = 0) {
    test_case* const tc = test_support::make_case(name, std::move(body));
    tc->expected_failures = expected_failures;
    return tc;
}

using test_support::make_suite;

// A case that is never run, so a unit depending on it is skipped without anything failing.
inline test_case* never_run_case() {
    return make_case("never run", [] {});
}

// Registers the observers as the framework's init does (the results collector, then the log),
// sends the log to a string at the warning level and puts everything back afterwards.
class run_fixture : public ::testing::Test {
protected:
    static void run(test_unit const& tu) { framework::run(tu.identifier, false); }

    static test_results const& results_of(test_unit const& tu) {
        return results_collector.results(tu.identifier);
    }

    test_support::library_log_capture log_{level_warning};
    std::ostringstream& log_output = log_.stream();
};

// A run fixture whose report goes to a string, restored to the standard error stream afterwards.
class report_fixture : public run_fixture {
protected:
    void TearDown() override {
        results_reporter::set_stream(std::cerr);
        results_reporter::set_format(output_plain);
        results_reporter::set_level(report_confirm);
    }

    std::string report(report_level level, test_unit const& tu) {
        std::ostringstream out;
        results_reporter::set_stream(out);
        results_reporter::make_report(level, tu.identifier);
        results_reporter::set_stream(std::cerr);
        return out.str();
    }
};

} // namespace results_test

#endif
