#ifndef ORVEL_TEST_IMPL_JUNIT_TEXT_IPP
#define ORVEL_TEST_IMPL_JUNIT_TEXT_IPP

#include <orvel/test/detail/junit_text.hpp>

#include <orvel/test/detail/xml_escape_string.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <charconv>
#include <cstddef>
#include <ostream>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace junit_text {

// Seconds with six decimals, from microseconds.
void append_seconds(composed_text& out, unsigned long microseconds) {
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    unsigned long fraction = microseconds % 1000000;
    for (int i = 0; i < 6; ++i) {
        *--p = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    *--p = '.';
    unsigned long whole = microseconds / 1000000;
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    out.append(const_string(p, static_cast<std::size_t>(end - p)));
}

void open_attribute(composed_text& out, char const* name) {
    out += ' ';
    out += name;
    out += "=\"";
}

void append_attribute(composed_text& out, char const* name, const_string value) {
    open_attribute(out, name);
    append_escaped(out, value);
    out += '"';
}

// The same with a value escaped already.
void append_escaped_attribute(composed_text& out, char const* name, std::string const& escaped) {
    open_attribute(out, name);
    out += escaped;
    out += '"';
}

void append_count(composed_text& out, char const* name, unsigned long value) {
    open_attribute(out, name);
    char digits[24];
    out += const_string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    out += '"';
}

char const* error_type_of(execution_error kind) {
    switch (kind) {
    case error_cpp_exception:
        return "exception";
    case error_system:
        return "system error";
    case error_timeout:
        return "time-out";
    case error_system_fatal:
        return "fatal system error";
    default:
        return "error";
    }
}

// The dotted path of names from the master suite down to the suite.
std::string suite_path(test_unit const& ts, std::string const& parent) {
    return parent.empty() ? ts.unit_name : parent + "." + ts.unit_name;
}

// The entry as the log's compiler-style format writes it.
void write_entry(output::compiler_log_formatter& formatter, std::ostream& os, finished_entry const& entry,
                 unit_test_log_formatter::log_entry_types kind) {
    if (entry.reports_exception) {
        log_checkpoint_data checkpoint;
        checkpoint.file_name.assign(entry.file_name.begin(), entry.file_name.end());
        checkpoint.line_number = entry.line_number;
        checkpoint.message_text.assign(entry.checkpoint_message.begin(), entry.checkpoint_message.end());
        formatter.log_exception_with_context(os, checkpoint, entry.text, entry.context_lines,
                                             entry.context_count);
        return;
    }
    log_entry_data place;
    place.file_name = entry.file_name;
    place.line_number = entry.line_number;
    place.entry_level = entry.level;
    formatter.log_entry_start(os, place, kind);
    formatter.log_entry_value(os, entry.text);
    formatter.log_entry_finish(os);
}

} // namespace junit_text
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
