#ifndef ORVEL_TEST_TEST_OBSERVER_HPP
#define ORVEL_TEST_TEST_OBSERVER_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {

class execution_exception;

namespace unit_test {

// What a run tells every registered observer, in registration order.
class test_observer {
public:
    virtual void test_start(unsigned long case_count) = 0;
    virtual void test_finish() = 0;
    virtual void test_aborted() = 0;

    virtual void test_unit_start(test_unit const&) = 0;
    // elapsed: the test case's processor time in microseconds; 0 for a suite.
    virtual void test_unit_finish(test_unit const&, unsigned long elapsed) = 0;
    virtual void test_unit_skipped(test_unit const&) = 0;
    virtual void test_unit_aborted(test_unit const&) = 0;

    virtual void assertion_result(bool passed) = 0;
    virtual void exception_caught(execution_exception const&) = 0;

    virtual ~test_observer() = default;
};

} // namespace unit_test
} // namespace orvel

#endif
