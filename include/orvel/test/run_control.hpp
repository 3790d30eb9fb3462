#ifndef ORVEL_TEST_RUN_CONTROL_HPP
#define ORVEL_TEST_RUN_CONTROL_HPP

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

} // namespace run_control
} // namespace unit_test
} // namespace orvel

#endif
