#ifndef ORVEL_TEST_DETAIL_PARALLEL_RUN_HPP
#define ORVEL_TEST_DETAIL_PARALLEL_RUN_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// Whether the run of the tree under root goes to worker processes (--jobs, --isolate): asked
// for, and more than one test case to run.
bool runs_in_workers(unit_id root);

// Runs the tree under root in worker processes forked from this one and merges what they report,
// in the order of the walk. walk is the framework's own visitor: suites start and finish through
// it, and a case it would skip is skipped through it.
void run_in_workers(unit_id root, test_tree_visitor& walk);

// Runs one test case in this process, from its start to its finish notifications, without the
// checks of its prerequisites; true after a fatal error. Defined by the framework.
bool run_case_here(test_case const& tc);

// Makes id the current test case (invalid_unit_id: none), while a case run elsewhere is merged.
// Defined by the framework.
void make_current_case(unit_id id);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
