#ifndef ORVEL_TEST_UNIT_TEST_PARAMETERS_HPP
#define ORVEL_TEST_UNIT_TEST_PARAMETERS_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/report_level.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace runtime_config {

// What --list_content asks for: nothing, the tree of units, the path of every test case, or every
// test case with its details as JSON.
enum class content_listing { none, tree, paths, json };

// What --color asks for: colour on a terminal (unless NO_COLOR is set), always, or never.
enum class color_choice { automatic, always, never };

// One run-time parameter as --help describes it.
struct parameter_description {
    char const* variable;   // the environment variable, or null when there is none
    char const* option;     // the command-line option
    char const* value_form; // how the value is written, after "option="
    char const* summary;
    char const* accepted;
    char const* default_text;
};

// Every run-time parameter, in the order --help lists them.
parameter_description const* parameter_descriptions();
std::size_t parameter_description_count();

// Reads every run-time parameter from the --name=value options (removing those it consumes
// from argv and lowering *argc) or from the environment. Throws setup_error for a random seed
// that is not a number and for a shard that cannot be read (running every case instead would run
// some of them in several shards). A value that another parameter does not know falls back to
// the default and writes one warning line to the standard error stream.
void init(int* argc, char** argv);

// Said by the library's own init_unit_test_suite when the program has no test_main: nothing in
// the program then reads the arguments init leaves.
void arguments_unread();

// Looks at the arguments init left (argv[1] up to argv[argc - 1], up to a lone "--"). An
// argument that looks like an option the library does not recognise (a misspelt name, a known
// name without "=value", a repeated option) is a setup_error naming it and the nearest option
// when nothing reads the arguments (arguments_unread()); otherwise it is left to the program, with
// one warning line on the standard error stream when it is within two edits of a known option.
void check_left_arguments(int argc, char** argv);

unit_test::log_level log_level();
bool no_result_code();
unit_test::report_level report_level();
const_string test_to_run();
bool save_pattern();
bool show_build_info();
bool show_progress();
bool catch_sys_errors();
output_format report_format();
output_format log_format();
long detect_memory_leak();
int random_seed();

// The time limit in seconds for every test case without one of its own; 0 for none.
unsigned int time_limit();
// How many of the slowest test cases are listed after the report; 0 for none.
unsigned long durations();
// The number of failed assertions and errors after which the run stops; 0 for never.
unsigned long abort_after();
// How many times the selected test cases run (1 unless --repeat says otherwise), and whether they
// run again until an iteration fails.
unsigned long repeat();
bool repeat_until_failure();
// The path of the JUnit file to write; empty for none.
const_string junit_file();
content_listing list_content();
// The file the listing of list_content() goes to; empty for the standard output.
const_string list_file();
bool show_help();
color_choice color();
// The part of the selected test cases this process runs: shard_index() of shard_count(), with
// 0 of 1 when the run is not sharded.
unsigned long shard_index();
unsigned long shard_count();

// The number of worker processes that run the test cases; 0 when they run in this process.
// isolate(): one worker, each case in a worker of its own.
unsigned long jobs();
bool isolate();

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
