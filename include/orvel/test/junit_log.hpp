#ifndef ORVEL_TEST_JUNIT_LOG_HPP
#define ORVEL_TEST_JUNIT_LOG_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {

// Writes the results of a run as a JUnit XML document, in the form that CI servers read:
// <testsuites> holding one <testsuite> for every suite with test cases of its own (written when
// the suite ends, so the document grows as the run goes on; with the seed of a shuffled order as
// the property random_seed), each <testcase> with a <failure> holding its failed log entries, an
// <error> for an exception, a fatal signal or a time-out, <skipped/> for a case that did not run
// or skipped itself (also each case that a fatal error, --abort_after or a signal kept from
// running, with the reason), and <system-out> with the case's log. The times are wall-clock time,
// read from the clock given to the constructor (the elapsed processor time the run reports is not
// used); a suite's time is the sum of its cases'. The document is complete once test_finish has
// been seen, whatever ended the run.
//
// The log entries of a case reach it as the log's finished entries (entry_finished), shown as
// compiler-style text whatever the log's format, and whatever formatter the log is given. It
// registers as an observer after the results collector, whose records it reads when a case ends,
// and after the log.
class junit_log : public test_observer {
public:
    // Microseconds on a clock that only goes forward.
    using clock_reading = unsigned long (*)();

    // clock: where the cases' times come from; null for the steady clock of the system.
    explicit junit_log(std::ostream& os, clock_reading clock = nullptr);
    junit_log(junit_log const&) = delete;
    junit_log& operator=(junit_log const&) = delete;

    void test_start(unsigned long case_count) override;
    void test_finish() override;
    void test_aborted() override;

    void test_unit_start(test_unit const& tu) override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    void test_unit_skipped(test_unit const& tu) override;
    void test_case_skipped(test_case const& tc, const_string reason, const_string file,
                           unsigned long line) override;

    void exception_caught(execution_exception const& ex) override;
    void entry_finished(finished_entry const& entry) override;

    // Passed checks are only counted, by the results collector.
    bool wants_passed_assertions() const override { return false; }

private:
    // A suite that has started: its dotted path (also escaped for an attribute, once for all its
    // cases), the members the run reached and the test cases written for it so far.
    struct open_suite {
        unit_id id = invalid_unit_id;
        std::string path;
        std::vector<unit_id> reached;
        std::string escaped_path;
        unsigned long tests = 0;
        unsigned long failures = 0;
        unsigned long errors = 0;
        unsigned long skipped = 0;
        unsigned long microseconds = 0;
        std::unique_ptr<ut_detail::composed_text> cases;
        // What the set-up and tear-down of its shared fixtures logged of failures, and the first
        // error there.
        std::string step_log;
        std::string step_error_type;
        std::string step_error_message;
    };

    void push_suite(test_unit const& ts);
    void skip_unreached_members();
    void pop_suite();
    void skip_subtree(test_unit const& tu, char const* reason);
    void add_case(test_unit const& tc, unsigned long elapsed, char const* skip_reason);
    void reset_case();
    bool in_suite_step() const;
    void keep_step_log();
    void add_step_case(open_suite& suite);

    std::ostream& out_;
    bool finished_ = true;
    // Runs framed, and units started, inside the running test case.
    unsigned long nested_runs_ = 0;
    unsigned long nested_units_ = 0;
    std::vector<open_suite> suites_;
    // Why the run stopped before its end; empty while it has not.
    std::string stop_reason_;
    // The storage of the texts of suites that have ended, and of the element last written.
    std::vector<std::unique_ptr<ut_detail::composed_text>> spare_texts_;
    ut_detail::composed_text element_;
    clock_reading const clock_;
    // The running test case, when there is one, when it started, and what it logged.
    test_unit const* open_case_ = nullptr;
    unsigned long case_started_ = 0;
    ut_detail::composed_text case_log_;
    // The failed entries and the exception reports again, each written once, by a formatter of
    // their own.
    output::compiler_log_formatter formatter_;
    // Whether the running case wrote to the logs above since they were last emptied.
    bool logged_ = false;
    ut_detail::composed_text failure_log_;
    ut_detail::composed_text error_log_;
    std::string error_type_;
    std::string error_message_;
    // The reason the running case gave when it skipped itself.
    std::string skip_reason_;
    // The failed entries of a suite's shared fixtures, while one is being written.
    ut_detail::composed_text step_log_;
};

} // namespace unit_test
} // namespace orvel

#endif
