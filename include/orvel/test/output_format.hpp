#ifndef ORVEL_TEST_OUTPUT_FORMAT_HPP
#define ORVEL_TEST_OUTPUT_FORMAT_HPP

namespace orvel {
namespace unit_test {

// Selects both the log format and the report format.
enum output_format { output_plain = 0, output_xml = 1 };

} // namespace unit_test
} // namespace orvel

#endif
