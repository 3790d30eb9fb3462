#ifndef ORVEL_TEST_RUN_CONTROL_HPP
#define ORVEL_TEST_RUN_CONTROL_HPP

namespace orvel {
namespace unit_test {
namespace run_control {

// Readies what the run-time parameters ask of a run, once the test tree is built: the selection
// of --run_test and --shard; then, unless the program only lists its tests, the JUnit file
// (--junit, or XML_OUTPUT_FILE under Bazel) with its observer and the files of Bazel's test
// protocol. Nothing is done for --help. Throws setup_error when the selection selects nothing or
// the JUnit file cannot be written.
void prepare();

// Writes the listing that --list_content asks for to the standard output; false when none is asked.
bool list_if_asked();

// After a run that ended normally: removes Bazel's premature-exit file.
void finish();

} // namespace run_control
} // namespace unit_test
} // namespace orvel

#endif
