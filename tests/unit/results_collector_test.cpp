/*
 * Checks how the counters and flags of a result record decide its verdict, and how the collector
 * fills, sums and stores such records. The first tests work on records built by hand, the next
 * ones store records directly or look up absent ones, and the rest build a small tree, run it and
 * read the records back by unit identifier. The collector is not part of the fixture but shared by
 * the tests, and starting a run discards the records of the one before, so a run has to be read
 * before the next one starts.
 */
#include "results_test_support.hpp"
#include "support/allocation_counter.hpp"

#include <gmock/gmock.h>

#include <vector>

namespace {

using namespace results_test;
using ::testing::HasSubstr;
using ::testing::Not;

// Leaves test_cases_passed and test_cases_skipped as the constructor set them; a test that needs
// them assigns them afterwards.
test_results record(unsigned long passed, unsigned long failed, unsigned long expected,
                    unsigned long cases_failed, bool aborted, bool skipped) {
    test_results r;
    r.assertions_passed = passed;
    r.assertions_failed = failed;
    r.expected_failures = expected;
    r.test_cases_failed = cases_failed;
    r.aborted = aborted;
    r.skipped = skipped;
    return r;
}

struct verdict_case {
    char const* what;
    test_results r;
    bool passed;
    int code;
};

TEST(test_results_verdict, passed_and_result_code_follow_the_counters_and_flags) {
    // The rows fix the order in which the code is chosen: 0 for a passing record, then 201 for
    // surplus failures or the skipped flag, then 200 for an abort or a failed member case. So an
    // aborted record gives 200 with no failures, but 201 with one failure and none expected.
    verdict_case const cases[] = {
        {"cleared record", test_results(), false, 201},
        {"started, nothing counted", record(0, 0, 0, 0, false, false), true, 0},
        {"failures within the expected", record(1, 2, 2, 0, false, false), true, 0},
        {"one failure more than expected", record(1, 3, 2, 0, false, false), false, 201},
        {"aborted without failures", record(1, 0, 0, 0, true, false), false, 200},
        {"aborted with surplus failures", record(0, 1, 0, 0, true, false), false, 201},
        {"a failed test case, no surplus", record(4, 1, 1, 1, false, false), false, 200},
        {"skipped with surplus failures", record(0, 2, 0, 0, false, true), false, 201},
    };
    for (verdict_case const& c : cases) {
        EXPECT_EQ(c.r.passed(), c.passed) << c.what;
        EXPECT_EQ(c.r.result_code(), c.code) << c.what;
    }
}

TEST(test_results_verdict, adding_sums_the_counters_and_keeps_expectation_and_flags) {
    // Only the counters add up: 2 + 20 failures make 22, while expected_failures stays 7 instead
    // of becoming 37. Merged flags would let one aborted or skipped member mark the whole sum.
    test_results sum = record(1, 2, 7, 0, false, false);
    test_results member = record(10, 20, 30, 1, true, true);
    member.test_cases_passed = 3;
    member.test_cases_skipped = 5;
    sum += member;
    EXPECT_EQ(sum.assertions_passed, 11u);
    EXPECT_EQ(sum.assertions_failed, 22u);
    EXPECT_EQ(sum.expected_failures, 7u);
    EXPECT_EQ(sum.test_cases_passed, 3u);
    EXPECT_EQ(sum.test_cases_failed, 1u);
    EXPECT_EQ(sum.test_cases_skipped, 5u);
    EXPECT_FALSE(sum.aborted);
    EXPECT_FALSE(sum.skipped);
}

TEST(test_results_verdict, clear_resets_to_skipped) {
    test_results r = record(1, 2, 3, 4, true, false);
    r.test_cases_passed = 5;
    r.test_cases_skipped = 6;
    r.clear();
    EXPECT_EQ(r.assertions_passed + r.assertions_failed + r.expected_failures + r.test_cases_passed +
                  r.test_cases_failed + r.test_cases_skipped,
              0u);
    EXPECT_FALSE(r.aborted);
    EXPECT_TRUE(r.skipped);
}

using results_collector_run = run_fixture;

TEST_F(results_collector_run, an_identifier_never_run_reads_as_a_stored_skipped_record) {
    unit_id const unknown = 0x7FFFFFF0ul;
    test_results const& first = results_collector.results(unknown);
    EXPECT_TRUE(first.skipped);
    EXPECT_FALSE(first.aborted);
    EXPECT_EQ(first.assertions_passed + first.assertions_failed + first.test_cases_skipped, 0u);
    EXPECT_FALSE(first.passed());
    EXPECT_EQ(first.result_code(), 201);
    // Comparing addresses shows that both lookups refer to one lasting object, not to a temporary
    // made for each call.
    EXPECT_EQ(&results_collector.results(unknown), &first);
}

TEST_F(results_collector_run, records_of_every_kind_of_identifier_are_distinct_and_never_move) {
    // A suite, test cases in the first and in a far block of the store, one beyond its indexed
    // range, and the invalid identifier.
    unit_id const ids[] = {
        1ul, 0xFFFFul, 0x10000ul, 0x10001ul, 0x10000ul + 5000000ul, 0x10000ul + (1ul << 26), invalid_unit_id};
    std::vector<test_results const*> records;
    for (unit_id id : ids) {
        test_results made;
        // The identifier doubles as the counter value, so two identifiers sharing a record would
        // show up as an overwritten number.
        made.assertions_passed = id;
        results_collector.restore_results(id, made);
        records.push_back(&results_collector.results(id));
    }
    // Makes 10,000 more records while the pointers taken above are held; a store that relocated
    // its elements on growing would invalidate them.
    for (unit_id far = 0x10000ul + 100000ul; far < 0x10000ul + 110000ul; ++far)
        results_collector.restore_results(far, test_results());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(&results_collector.results(ids[i]), records[i]) << ids[i];
        EXPECT_EQ(records[i]->assertions_passed, ids[i]);
    }
}

TEST_F(results_collector_run, looking_up_unknown_identifiers_stores_nothing) {
    // Unknown suites, cases in a block of the store not yet made, and cases beyond its indexed range.
    unit_id const unknown[] = {0xFEFEul, 0x10000ul + 7000000ul, 0x10000ul + (1ul << 27), invalid_unit_id - 3};
    // Taken right before the 400 lookups. The identifier streamed after the check is formatted
    // only on failure, so passing checks do not disturb the count.
    unsigned long const allocations_before = test_support::allocation_count;
    for (unit_id id : unknown)
        for (int lookup = 0; lookup < 100; ++lookup)
            EXPECT_TRUE(results_collector.results(id).skipped) << id;
    EXPECT_EQ(test_support::allocation_count, allocations_before);

    // A record made afterwards for one of them is its own; the others still have none.
    test_results made;
    made.assertions_failed = 4;
    // If absent units were answered from one shared record and this wrote into it, the other three
    // identifiers would read 4 failures too.
    results_collector.restore_results(unknown[2], made);
    EXPECT_EQ(results_collector.results(unknown[2]).assertions_failed, 4u);
    for (unit_id id : {unknown[0], unknown[1], unknown[3]}) {
        EXPECT_EQ(results_collector.results(id).assertions_failed, 0u) << id;
        EXPECT_TRUE(results_collector.results(id).skipped) << id;
    }
}

// The body asserts nothing, yet one passed assertion is counted: the collector itself checks that
// a case did not fail less often than expected, and 0 failures against 0 expected meets that.
TEST_F(results_collector_run, a_case_without_assertions_passes_with_the_collectors_own_check) {
    test_case* empty = make_case("empty", [] {});
    run(*empty);
    test_results const& r = results_of(*empty);
    EXPECT_EQ(r.assertions_passed, 1u);
    EXPECT_EQ(r.assertions_failed, 0u);
    EXPECT_FALSE(r.skipped);
    EXPECT_TRUE(r.passed());
}

struct expectation_case {
    char const* what;
    unsigned long expected;
    int failures;
    unsigned long assertions_passed;
    int code;
    bool warned;
};

TEST_F(results_collector_run, expected_failures_met_short_and_exceeded) {
    // The bodies make no passing checks, so assertions_passed is the collector's own check alone.
    // It does not count as passed when failures fall short: 1 against 2 expected gives a warning
    // but no added failure, and the code stays 0 because 1 does not exceed 2. With 2 against 1 the
    // check passes, and the surplus gives 201.
    expectation_case const cases[] = {
        {"met", 2, 2, 1, 0, false},
        {"short", 2, 1, 0, 0, true},
        {"exceeded", 1, 2, 1, 201, false},
        {"none expected, one failure", 0, 1, 1, 201, false},
    };
    for (expectation_case const& c : cases) {
        // The log lasts for the whole test, so without this the warning of the "short" row would
        // still be found in the later rows, which require its absence.
        log_output.str("");
        test_case* tc = make_case(c.what, checks(0, c.failures), c.expected);
        run(*tc);
        test_results const& r = results_of(*tc);
        EXPECT_EQ(r.expected_failures, c.expected) << c.what;
        EXPECT_EQ(r.assertions_failed, static_cast<unsigned long>(c.failures)) << c.what;
        EXPECT_EQ(r.assertions_passed, c.assertions_passed) << c.what;
        EXPECT_EQ(r.result_code(), c.code) << c.what;
        // The match includes the file and line the warning is reported at, so a change of either
        // has to be followed here.
        std::string const warning = std::string("orvel/test/impl/results_collector.ipp(197): warning in \"") +
                                    c.what + "\": Test case has less failures then expected\n";
        if (c.warned)
            EXPECT_THAT(log_output.str(), HasSubstr(warning)) << c.what;
        else
            EXPECT_THAT(log_output.str(), Not(HasSubstr("less failures"))) << c.what;
    }
}

TEST_F(results_collector_run, an_aborted_case_fails_with_200_and_still_gains_the_passed_check) {
    // None of the 3 expected failures happens, which would bring the warning in a case that ran to
    // its end. After an abort the check counts as passed instead, and 0 failures are no surplus,
    // hence 200.
    test_case* tc = make_case("aborted", throws(), 3);
    run(*tc);
    test_results const& r = results_of(*tc);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.assertions_failed, 0u);
    EXPECT_EQ(r.assertions_passed, 1u);
    EXPECT_FALSE(r.passed());
    EXPECT_EQ(r.result_code(), 200);
    EXPECT_THAT(log_output.str(), Not(HasSubstr("less failures")));
}

TEST_F(results_collector_run, a_suite_sums_a_failed_a_skipped_and_a_passing_member) {
    test_case* failing = make_case("failing", checks(2, 1));
    test_case* skipped = make_case("skipped", checks(5, 5));
    skipped->depends_on(failing);
    test_case* passing = make_case("passing", checks(3, 0));
    test_suite* suite = make_suite("suite", {failing, skipped, passing});
    run(*suite);

    EXPECT_TRUE(results_of(*skipped).skipped);
    test_results const& r = results_of(*suite);
    EXPECT_EQ(r.test_cases_passed, 1u);
    EXPECT_EQ(r.test_cases_failed, 1u);
    EXPECT_EQ(r.test_cases_skipped, 1u);
    // The failing case gives 2 + 1 and the passing one 3 + 1, each including the collector's own
    // check; the skipped one adds nothing.
    EXPECT_EQ(r.assertions_passed, 3u + 4u);
    EXPECT_EQ(r.assertions_failed, 1u);
    EXPECT_FALSE(r.skipped);
    EXPECT_FALSE(r.passed());
    EXPECT_EQ(r.result_code(), 201);
}

TEST_F(results_collector_run, a_suite_failing_only_through_a_member_gives_200) {
    test_case* aborted = make_case("aborted", throws());
    // This failure is expected, so the case passes and the suite has no surplus either. Only the
    // aborted member is left to fail the suite, which gives 200 and not 201.
    test_case* failing = make_case("failing", checks(0, 1), 1);
    test_suite* suite = make_suite("suite", {aborted, failing});
    run(*suite);
    test_results const& r = results_of(*suite);
    EXPECT_EQ(r.expected_failures, 1u);
    EXPECT_EQ(r.assertions_failed, 1u);
    EXPECT_EQ(r.test_cases_failed, 1u);
    EXPECT_EQ(r.test_cases_passed, 1u);
    EXPECT_EQ(r.result_code(), 200);
}

TEST_F(results_collector_run, a_skipped_suite_counts_its_whole_subtree_and_its_parent_still_passes) {
    test_suite* inner = make_suite("inner", {make_case("a", [] {}), make_case("b", [] {})});
    test_suite* skipped = make_suite("skipped", {inner, make_case("c", [] {})});
    skipped->depends_on(never_run_case());
    test_case* passing = make_case("passing", [] {});
    test_suite* parent = make_suite("parent", {skipped, passing});
    run(*parent);

    test_results const& s = results_of(*skipped);
    EXPECT_TRUE(s.skipped);
    // Cases are counted, not suites: a and b from the inner suite plus c.
    EXPECT_EQ(s.test_cases_skipped, 3u);
    EXPECT_TRUE(results_of(*inner).skipped);

    test_results const& p = results_of(*parent);
    EXPECT_EQ(p.test_cases_skipped, 3u);
    EXPECT_EQ(p.test_cases_passed, 1u);
    EXPECT_TRUE(p.passed());
    EXPECT_EQ(p.result_code(), 0);
}

TEST_F(results_collector_run, nested_suites_are_summed_whole_and_once) {
    test_suite* inner = make_suite("inner", {make_case("a", checks(1, 1)), make_case("b", checks(2, 0))});
    test_suite* middle = make_suite("middle", {inner, make_case("c", [] {})});
    test_suite* outer = make_suite("outer", {middle});
    run(*outer);

    for (test_suite const* ts : {inner, middle, outer}) {
        test_results const& r = results_of(*ts);
        EXPECT_EQ(r.assertions_failed, 1u) << ts->unit_name;
        EXPECT_EQ(r.test_cases_failed, 1u) << ts->unit_name;
    }
    // Case a gives 1 + 1 and b gives 2 + 1. The outer suite adds only the check of c, making 6;
    // counting the inner suite again beside the middle one would make 11.
    EXPECT_EQ(results_of(*inner).assertions_passed, 2u + 3u);
    EXPECT_EQ(results_of(*inner).test_cases_passed, 1u);
    EXPECT_EQ(results_of(*outer).assertions_passed, 2u + 3u + 1u);
    EXPECT_EQ(results_of(*outer).test_cases_passed, 2u);
}

TEST_F(results_collector_run, a_suite_keeps_the_expectation_of_the_tree_not_a_sum) {
    test_case* tc = make_case("case", checks(0, 2));
    test_suite* suite = new test_suite("suite");
    // The suite takes over the 2 given here, and raising the case to 5 afterwards does not reach
    // it. The 2 failures lie within both limits, so case and suite pass.
    suite->add(tc, 2, 0);
    tc->expected_failures = 5;
    run(*suite);
    EXPECT_EQ(results_of(*tc).expected_failures, 5u);
    EXPECT_EQ(results_of(*suite).expected_failures, 2u);
    EXPECT_EQ(results_of(*suite).test_cases_passed, 1u);
    EXPECT_TRUE(results_of(*suite).passed());
}

TEST_F(results_collector_run, the_records_of_a_run_are_gone_after_the_next_start) {
    test_case* first = make_case("first", checks(2, 1));
    run(*first);
    ASSERT_EQ(results_of(*first).assertions_failed, 1u);

    test_case* second = make_case("second", [] {});
    run(*second);
    // The first case is not in the second tree, so with its 3 passed and 1 failed assertions
    // discarded it reads like a unit that was not run.
    test_results const& r = results_of(*first);
    EXPECT_TRUE(r.skipped);
    EXPECT_EQ(r.assertions_passed + r.assertions_failed, 0u);
    EXPECT_TRUE(results_of(*second).passed());
}

} // namespace
