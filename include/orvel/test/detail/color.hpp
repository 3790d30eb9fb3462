#ifndef ORVEL_TEST_DETAIL_COLOR_HPP
#define ORVEL_TEST_DETAIL_COLOR_HPP

// Colour in the text formats: which streams get it (--color, ORVEL_TEST_COLOR, NO_COLOR), and the
// terminal sequences the formatters write around the words they colour.

#include <iosfwd>

namespace orvel {
namespace unit_test {
namespace ut_detail {

constexpr char const color_failure[] = "\x1b[1;31m";
constexpr char const color_warning[] = "\x1b[1;33m";
constexpr char const color_success[] = "\x1b[1;32m";
constexpr char const color_end[] = "\x1b[0m";

// Whether text written to os is coloured: always with --color=always, never with --color=never;
// with --color=auto (the default) only when os is the standard output or the standard error
// stream, that stream is a terminal and NO_COLOR is not set (or empty). A file, a pipe or a
// string stream never is.
bool colors_stream(std::ostream const& os);

// Whether what a log formatter writes to os is coloured: os is the log's own composition or
// stream, and the log's stream is coloured. What is written for another reader (the JUnit
// file's copy of an entry) never is.
bool log_colors(std::ostream const& os);

// Whether what a report format writes to os is coloured: os is the composition of the report being
// made and the report's stream is coloured, or os is another stream that is.
bool report_colors(std::ostream const& os);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
