// What the tests of a log formatter hand it: a running test case, a master suite, checkpoints.
#ifndef ORVEL_TEST_TESTS_SUPPORT_LOG_FORMATTER_SUPPORT_HPP
#define ORVEL_TEST_TESTS_SUPPORT_LOG_FORMATTER_SUPPORT_HPP

#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_support {

// Runs `body` as the body of a test case of the given name, so that the formatter finds a running case.
inline void inside_case(char const* name, std::function<void()> body) {
    using namespace orvel::unit_test;
    framework::reset_observers();
    bool completed = false;
    test_case* const tc = new test_case(name, callback0<ut_detail::unused>([&] {
                                            body();
                                            completed = true;
                                        }));
    framework::run(tc->identifier, false);
    EXPECT_TRUE(completed) << "the body of test case \"" << name << "\" did not run to its end";
}

inline orvel::unit_test::test_suite& master_suite() {
    static orvel::unit_test::test_suite* const ts = new orvel::unit_test::test_suite("Test Program");
    return *ts;
}

inline orvel::unit_test::log_checkpoint_data checkpoint(std::string const& file, unsigned long line,
                                                        std::string const& message) {
    orvel::unit_test::log_checkpoint_data cp;
    cp.file_name = file;
    cp.line_number = line;
    cp.message_text = message;
    return cp;
}

} // namespace test_support

#endif
