#ifndef ORVEL_TEST_TEST_OBSERVER_HPP
#define ORVEL_TEST_TEST_OBSERVER_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>

namespace orvel {

class execution_exception;

namespace unit_test {

// An entry the log has written, as the test program gave it, whatever the log's format: its level,
// its place and its values one after another. For the report of an exception, text is the
// exception's explanation, the place is that of the last checkpoint (with its message), and the
// context lines open where it ended the test case follow, outermost first.
struct finished_entry {
    log_level level;
    const_string file_name;
    unsigned long line_number;
    const_string text;
    bool reports_exception;
    const_string checkpoint_message;
    const_string const* context_lines;
    std::size_t context_count;
};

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
    // The log wrote an entry or an exception's report (told once it is complete, with no lock of the
    // log held, so an observer may log and check here).
    virtual void entry_finished(finished_entry const&) {}

    virtual ~test_observer() = default;

    // Whether assertion_result(true) must reach this observer. One that answers false may be left
    // out when a check passes, which lets passing checks skip the observers altogether. Asked again
    // only when the observers, the running test case or the log's threshold change, never for each
    // check.
    virtual bool wants_passed_assertions() const { return true; }
    // Whether entry_finished must reach this observer: one that answers false is left out, and when
    // no registered observer wants them, the log keeps no copy of its entries. Asked for every entry
    // the log writes.
    virtual bool wants_finished_entries() const { return true; }
};

} // namespace unit_test
} // namespace orvel

#endif
