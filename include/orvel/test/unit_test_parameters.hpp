#ifndef ORVEL_TEST_UNIT_TEST_PARAMETERS_HPP
#define ORVEL_TEST_UNIT_TEST_PARAMETERS_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/report_level.hpp>

namespace orvel {
namespace unit_test {
namespace runtime_config {

// Reads every run-time parameter from the --name=value options (removing those it consumes
// from argv and lowering *argc) or from the environment. Throws bad_lexical_cast for a random
// seed that is not a number.
void init(int* argc, char** argv);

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

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
