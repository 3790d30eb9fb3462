#ifndef ORVEL_TEST_RUN_CONTROL_HPP
#define ORVEL_TEST_RUN_CONTROL_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

#include <string>

namespace orvel {
namespace unit_test {
namespace run_control {

// For --help: writes the summary of the run-time parameters to the standard output and ends the
// program with exit code 0. Does nothing otherwise.
void answer_help();

// Readies what the run-time parameters ask of a run, once the test tree is built: the selection
// of --run_test and --shard; for --list_content, the listing on the standard output, after which
// the program ends with exit code 0 without running anything; otherwise the JUnit file (--junit,
// or XML_OUTPUT_FILE under Bazel) with its observer and the files of Bazel's test protocol.
// Throws setup_error when the selection selects nothing or the JUnit file cannot be written.
void prepare();

// After the report of a run that ended normally: lists the slowest test cases for --durations on
// the standard error, removes Bazel's premature-exit file and closes the JUnit file. Throws
// setup_error when a write of the JUnit file failed.
void finish();

// Said by the library's own init_unit_test_suite when the program has no test_main: the program is
// made of registered cases only, and the end of its run says on the standard error what the
// report does not (the cases a stop kept from running).
void registered_cases_only();

// Why the run stopped before every selected case ran, as the reports of the cases it did not reach
// give it: a fatal error in running_case (null when no case was running).
std::string stop_reason(test_unit const* running_case);

// Whether the failed assertions and errors of the run have reached --abort_after: the run then
// stops at the end of the running test case.
bool failure_limit_reached();

// For --repeat: whether the run of root walks its tree for the iteration-th time (the first time
// always), announced on the standard output when the tree is walked several times and the log is
// text. Only the outermost run, the one no other run is in progress around, is repeated.
bool next_iteration(unsigned long iteration, unit_id root, bool outermost);

// The iteration that the repeated run is in: 1 for the first, and for a run that is not repeated.
unsigned long iteration();

} // namespace run_control
} // namespace unit_test
} // namespace orvel

#endif
