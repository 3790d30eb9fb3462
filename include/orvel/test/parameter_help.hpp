#ifndef ORVEL_TEST_PARAMETER_HELP_HPP
#define ORVEL_TEST_PARAMETER_HELP_HPP

#include <iosfwd>

namespace orvel {
namespace unit_test {
namespace runtime_config {

// Writes what --help shows: every run-time parameter with its option, environment variable,
// accepted values and default.
void write_help(std::ostream& os);

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
