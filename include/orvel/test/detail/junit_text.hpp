#ifndef ORVEL_TEST_DETAIL_JUNIT_TEXT_HPP
#define ORVEL_TEST_DETAIL_JUNIT_TEXT_HPP

// The pieces of the JUnit document: attributes, times, the error types, a suite's path, and a log
// entry as the compiler-style log writes it. Only the library's implementation files include this
// header.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <iosfwd>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace junit_text {

// Seconds with six decimals, from microseconds.
void append_seconds(composed_text& out, unsigned long microseconds);
// ` name="value"`, the value escaped.
void append_attribute(composed_text& out, char const* name, const_string value);
// The same with a value escaped already.
void append_escaped_attribute(composed_text& out, char const* name, std::string const& escaped);
void append_count(composed_text& out, char const* name, unsigned long value);
char const* error_type_of(execution_error kind);
// The dotted path of names from the master suite down to the suite.
std::string suite_path(test_unit const& ts, std::string const& parent);
// The entry as the log's compiler-style format writes it.
void write_entry(output::compiler_log_formatter& formatter, std::ostream& os, finished_entry const& entry,
                 unit_test_log_formatter::log_entry_types kind);

} // namespace junit_text
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
