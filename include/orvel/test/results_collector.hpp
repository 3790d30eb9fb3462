#ifndef ORVEL_TEST_RESULTS_COLLECTOR_HPP
#define ORVEL_TEST_RESULTS_COLLECTOR_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/singleton.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {
namespace unit_test {

// The counters and flags of one test unit in one run. A cleared record reads as skipped.
class test_results {
public:
    test_results() { clear(); }

    bool passed() const;
    int result_code() const;
    void clear();
    test_results& operator+=(test_results const& other);

    unsigned long assertions_passed = 0;
    unsigned long assertions_failed = 0;
    unsigned long expected_failures = 0;
    unsigned long test_cases_passed = 0;
    unsigned long test_cases_failed = 0;
    unsigned long test_cases_skipped = 0;
    bool aborted = false;
    bool skipped = false;
};

// Keeps one test_results record for every unit a run touches.
class results_collector_t : public test_observer, public singleton<results_collector_t> {
public:
    void test_start(unsigned long case_count) override;

    void test_unit_start(test_unit const& tu) override;
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    void test_unit_skipped(test_unit const& tu) override;
    void test_unit_aborted(test_unit const& tu) override;
    // A case that had not failed when it skipped itself counts as skipped.
    void test_case_skipped(test_case const& tc, const_string reason, const_string file,
                           unsigned long line) override;

    void assertion_result(bool passed) override;
    bool wants_finished_entries() const override { return false; }

    // The reason a test case that skipped itself gave; empty for every other unit.
    const_string skip_reason(unit_id id) const;

    // The record of unit id, made (cleared, so reading as skipped) when it is not there yet.
    test_results const& results(unit_id id) const;

    // Where unit id's passed assertions are counted: adding one to it is what assertion_result(true)
    // does while id is the running test case. Valid until the records are next emptied, which
    // invalidates the fast path.
    unsigned long* passed_assertion_counter(unit_id id);

    // Makes record the record of test case id, as a case run in another process left it.
    void restore_results(unit_id id, test_results const& record);

private:
    friend class singleton<results_collector_t>;
    results_collector_t() = default;
};

namespace {
results_collector_t& results_collector = results_collector_t::instance();
}

} // namespace unit_test
} // namespace orvel

#endif
