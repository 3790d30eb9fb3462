#ifndef ORVEL_TEST_IMPL_RESULTS_COLLECTOR_IPP
#define ORVEL_TEST_IMPL_RESULTS_COLLECTOR_IPP

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace collector {

// The records of the current run, indexed by unit identifier as the framework hands them out (suites
// below the first test case's identifier, test cases from it on): blocks of records that never move,
// so references to records stay valid until the store is emptied, and finding one is two indexes. An
// identifier beyond the indexed range, which no registered unit has, gets a record in a map.
class store {
public:
    test_results& operator[](unit_id id) {
        if (!is_test_case_id(id))
            return slot(suites_, id);
        if (id >= first_case_id && id - first_case_id < max_indexed)
            return slot(cases_, id - first_case_id);
        return others_[id];
    }

    // The record of id; null when it has none, which reads as a cleared record.
    test_results const* find(unit_id id) const {
        if (!is_test_case_id(id))
            return find_slot(suites_, id);
        if (id >= first_case_id && id - first_case_id < max_indexed)
            return find_slot(cases_, id - first_case_id);
        auto const found = others_.find(id);
        return found != others_.end() ? &found->second : nullptr;
    }

    // Every record reads as skipped again; the blocks are kept for the next run.
    void clear() {
        for (std::vector<std::unique_ptr<block>>* blocks : {&suites_, &cases_})
            for (std::unique_ptr<block>& b : *blocks)
                if (b)
                    for (test_results& record : b->records)
                        record.clear();
        others_.clear();
    }

private:
    // The lowest identifier with a bit of unit_id_case_mask.
    static constexpr unit_id first_case_id = unit_id_case_mask & ~(unit_id_case_mask << 1);
    static constexpr std::size_t block_size = 512;
    static constexpr unit_id max_indexed = unit_id(1) << 26;

    struct block {
        test_results records[block_size];
    };

    static test_results& slot(std::vector<std::unique_ptr<block>>& blocks, unit_id index) {
        std::size_t const b = static_cast<std::size_t>(index / block_size);
        if (b >= blocks.size())
            blocks.resize(b + 1);
        if (!blocks[b])
            blocks[b].reset(new block);
        return blocks[b]->records[index % block_size];
    }

    static test_results const* find_slot(std::vector<std::unique_ptr<block>> const& blocks, unit_id index) {
        std::size_t const b = static_cast<std::size_t>(index / block_size);
        return b < blocks.size() && blocks[b] ? &blocks[b]->records[index % block_size] : nullptr;
    }

    std::vector<std::unique_ptr<block>> suites_;
    std::vector<std::unique_ptr<block>> cases_;
    std::map<unit_id, test_results> others_;
};

store& s_rc_impl() {
    static store the_store;
    return the_store;
}

// The reasons of the cases of the current run that skipped themselves.
std::map<unit_id, std::string>& s_skip_reasons() {
    static std::map<unit_id, std::string> reasons;
    return reasons;
}

// The failures that the cases of each unit which skipped themselves were expected to produce: a
// suite expects no failures of them, as if they were not there.
std::map<unit_id, unsigned long>& s_expectations_skipped() {
    static std::map<unit_id, unsigned long> counts;
    return counts;
}

// Takes the expectations of skipped cases below a member out of its suite's record.
void drop_expectations(test_results& record, unit_id suite, unsigned long dropped) {
    if (dropped == 0)
        return;
    record.expected_failures -= dropped < record.expected_failures ? dropped : record.expected_failures;
    s_expectations_skipped()[suite] += dropped;
}

unsigned long expectations_skipped(unit_id id) {
    auto const found = s_expectations_skipped().find(id);
    return found != s_expectations_skipped().end() ? found->second : 0;
}

// The record assertions were last credited to, so that one check after another in a test case
// needs no lookup; forgotten whenever the store is emptied.
struct credited_record {
    unit_id id;
    test_results* record;
};
credited_record s_credited = {invalid_unit_id, nullptr};

test_results& record_of_running_case() {
    unit_id const id = current_case_id();
    if (s_credited.record && s_credited.id == id)
        return *s_credited.record;
    test_results& record = s_rc_impl()[framework::current_test_unit().identifier];
    s_credited = {id, &record};
    return record;
}

// Passed assertions of the running test case counted on other threads than its own, which leave
// the record to that thread's passing checks; added to the record when the case finishes.
std::atomic<unsigned long> s_passed_elsewhere{0};

// The source location the expected-failures check reports, independent of where the library is built.
constexpr char const* check_file = fixed_place_of(fixed_place::expected_failures_check).file;
constexpr std::size_t check_line = fixed_place_of(fixed_place::expected_failures_check).line;
constexpr char const* check_description = "Test case has less failures then expected";

// Sums a finishing suite's members into its record: test cases one by one, nested suites whole,
// since their own roll-up already holds their subtrees.
class results_collect_helper : public test_tree_visitor {
public:
    results_collect_helper(test_results& record, test_suite const& suite) : record_(record), suite_(suite) {}

    void visit(test_case const& tc) override {
        test_results const& member = results_collector.results(tc.identifier);
        record_ += member;
        drop_expectations(record_, suite_.identifier, expectations_skipped(tc.identifier));
        if (member.passed())
            ++record_.test_cases_passed;
        else if (member.skipped)
            ++record_.test_cases_skipped;
        else
            ++record_.test_cases_failed;
    }

    bool test_suite_start(test_suite const& ts) override {
        if (&ts == &suite_)
            return true;
        test_results const& member = results_collector.results(ts.identifier);
        record_ += member;
        // A nested suite is aborted only by an error of its shared fixture, which fails the run.
        if (member.aborted)
            record_.aborted = true;
        drop_expectations(record_, suite_.identifier, expectations_skipped(ts.identifier));
        return false;
    }

private:
    test_results& record_;
    test_suite const& suite_;
};

} // namespace collector
} // namespace ut_detail

bool test_results::passed() const {
    return !skipped && test_cases_failed == 0 && assertions_failed <= expected_failures && !aborted;
}

int test_results::result_code() const {
    if (passed())
        return 0;
    if (assertions_failed > expected_failures || skipped)
        return 201;
    return 200;
}

void test_results::clear() {
    assertions_passed = 0;
    assertions_failed = 0;
    expected_failures = 0;
    test_cases_passed = 0;
    test_cases_failed = 0;
    test_cases_skipped = 0;
    aborted = false;
    skipped = true;
}

test_results& test_results::operator+=(test_results const& other) {
    assertions_passed += other.assertions_passed;
    assertions_failed += other.assertions_failed;
    test_cases_passed += other.test_cases_passed;
    test_cases_failed += other.test_cases_failed;
    test_cases_skipped += other.test_cases_skipped;
    return *this;
}

void results_collector_t::test_start(unsigned long) {
    ut_detail::collector::s_rc_impl().clear();
    ut_detail::collector::s_skip_reasons().clear();
    ut_detail::collector::s_expectations_skipped().clear();
    ut_detail::collector::s_credited = {invalid_unit_id, nullptr};
    ut_detail::invalidate_fast_pass();
}

void results_collector_t::test_unit_start(test_unit const& tu) {
    if (tu.unit_type == unit_type_case)
        ut_detail::collector::s_passed_elsewhere.store(0, std::memory_order_relaxed);
    test_results& record = ut_detail::collector::s_rc_impl()[tu.identifier];
    // A case that --repeat runs again adds what it does to what it did in the earlier iterations.
    if (tu.unit_type == unit_type_case && run_control::iteration() > 1) {
        record.expected_failures += tu.expected_failures;
        record.skipped = false;
        return;
    }
    record.clear();
    record.expected_failures = tu.expected_failures;
    record.skipped = false;
}

namespace ut_detail {
namespace collector {

// An aborted case, or one with at least as many failures as expected, counts one passed
// assertion; one with fewer failures than expected gets a warning.
void check_expected_failures(test_results const& record) {
    bool const met = record.aborted || record.assertions_failed >= record.expected_failures;
    if (met && test_tools::tt_detail::pass_fast(check_file, check_line))
        return;
    wrap_stringstream description;
    description << check_description;
    test_tools::tt_detail::check_impl(met, description, check_file, check_line,
                                      test_tools::tt_detail::tl_warning,
                                      test_tools::tt_detail::ct_message_check, 0);
}

} // namespace collector
} // namespace ut_detail

void results_collector_t::test_unit_finish(test_unit const& tu, unsigned long) {
    test_results& record = ut_detail::collector::s_rc_impl()[tu.identifier];
    if (tu.unit_type == unit_type_suite) {
        test_suite const& suite = static_cast<test_suite const&>(tu);
        ut_detail::collector::results_collect_helper helper(record, suite);
        traverse_test_tree(suite, helper);
    } else {
        record.assertions_passed +=
            ut_detail::collector::s_passed_elsewhere.exchange(0, std::memory_order_relaxed);
        if (!record.skipped)
            ut_detail::collector::check_expected_failures(record);
    }
}

void results_collector_t::test_unit_skipped(test_unit const& tu) {
    if (tu.unit_type != unit_type_suite)
        return;
    test_case_counter counter;
    traverse_test_tree(static_cast<test_suite const&>(tu), counter);
    test_results& record = ut_detail::collector::s_rc_impl()[tu.identifier];
    record.clear();
    record.test_cases_skipped = counter.case_count;
    record.skipped = true;
}

void results_collector_t::test_unit_aborted(test_unit const& tu) {
    ut_detail::collector::s_rc_impl()[tu.identifier].aborted = true;
}

void results_collector_t::test_case_skipped(test_case const& tc, const_string reason, const_string,
                                            unsigned long) {
    test_results& record = ut_detail::collector::s_rc_impl()[tc.identifier];
    if (record.aborted || record.assertions_failed > record.expected_failures)
        return;
    record.skipped = true;
    ut_detail::collector::s_skip_reasons()[tc.identifier].assign(reason.begin(), reason.end());
    if (record.expected_failures != 0)
        ut_detail::collector::s_expectations_skipped()[tc.identifier] = record.expected_failures;
}

// Called under the checks lock when a check makes the call (ut_detail::count_check).
void results_collector_t::assertion_result(bool passed) {
    if (passed && !ut_detail::on_case_thread()) {
        ut_detail::collector::s_passed_elsewhere.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    test_results& record = ut_detail::collector::record_of_running_case();
    if (passed)
        ++record.assertions_passed;
    else
        ++record.assertions_failed;
}

test_results const& results_collector_t::results(unit_id id) const {
    // What a unit without a record reads as: one cleared record that nothing changes.
    static test_results const cleared;
    test_results const* const found = ut_detail::collector::s_rc_impl().find(id);
    return found ? *found : cleared;
}

const_string results_collector_t::skip_reason(unit_id id) const {
    auto const found = ut_detail::collector::s_skip_reasons().find(id);
    return found != ut_detail::collector::s_skip_reasons().end() ? const_string(found->second)
                                                                 : const_string();
}

unsigned long* results_collector_t::passed_assertion_counter(unit_id id) {
    return &ut_detail::collector::s_rc_impl()[id].assertions_passed;
}

void results_collector_t::restore_results(unit_id id, test_results const& record) {
    ut_detail::collector::s_rc_impl()[id] = record;
}

} // namespace unit_test
} // namespace orvel

#endif
