#ifndef ORVEL_TEST_TEST_OBSERVER_HPP
#define ORVEL_TEST_TEST_OBSERVER_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {

class execution_exception;

namespace unit_test {

// What a run tells every registered observer, in registration order. Every operation does
// nothing unless overridden, so an observer overrides only the events it cares about.
class test_observer {
public:
    virtual void test_start(unsigned long /*case_count*/) {}
    virtual void test_finish() {}
    virtual void test_aborted() {}

    virtual void test_unit_start(test_unit const&) {}
    // elapsed: the test case's processor time in microseconds; 0 for a suite.
    virtual void test_unit_finish(test_unit const&, unsigned long /*elapsed*/) {}
    virtual void test_unit_skipped(test_unit const&) {}
    virtual void test_unit_aborted(test_unit const&) {}
    // The running test case ended itself as skipped (ORVEL_SKIP) at file and line, for reason;
    // told after its body and before its test_unit_finish.
    virtual void test_case_skipped(test_case const&, const_string /*reason*/, const_string /*file*/,
                                   unsigned long /*line*/) {}

    virtual void assertion_result(bool /*passed*/) {}
    virtual void exception_caught(execution_exception const&) {}

    virtual ~test_observer() = default;

    // Whether assertion_result(true) must reach this observer. One that answers false may be left
    // out when a check passes, which lets passing checks skip the observers altogether. Asked again
    // only when the observers, the running test case or the log's threshold change, never for each
    // check.
    virtual bool wants_passed_assertions() const { return true; }
};

} // namespace unit_test
} // namespace orvel

#endif
