#ifndef ORVEL_TEST_IMPL_TEST_TOOLS_IPP
#define ORVEL_TEST_IMPL_TEST_TOOLS_IPP

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cctype>
#include <locale>
#include <ostream>

namespace orvel {
namespace test_tools {
namespace tt_detail {

namespace {

// A message stream together with the count of the shared_message objects that hold it.
struct tt_shared_message_block : wrap_stringstream {
    std::atomic<long> holders{1};
};

tt_shared_message_block* tt_block_of(wrap_stringstream* stream) {
    return static_cast<tt_shared_message_block*>(stream);
}

// What a check's outcome and severity make of its entry.
struct tt_entry_frame {
    tool_level effective_level;
    char const* prefix;
    char const* suffix;
    unit_test::log_level entry_level;
};

char const* tt_text_arg(va_list& args) {
    char const* text = va_arg(args, char const*);
    return text ? text : "";
}

// The entry pieces of the forms framed by prefix and suffix, sent to the open entry in order.
void tt_write_pieces(tt_entry_frame const& frame, unit_test::const_string description,
                     check_type form, std::size_t arg_count, va_list& args) {
    using unit_test::const_string;
    bool const passed = frame.effective_level == tl_pass;
    auto& log = unit_test::unit_test_log;
    switch (form) {
    case ct_condition:
        log << const_string(frame.prefix) << description << const_string(frame.suffix);
        break;
    case ct_message_check:
        if (passed)
            log << const_string(frame.prefix) << const_string("'") << description << const_string("'")
                << const_string(frame.suffix);
        else
            log << description;
        break;
    case ct_equality: {
        char const* left_expr = tt_text_arg(args);
        char const* left_value = tt_text_arg(args);
        char const* right_expr = tt_text_arg(args);
        char const* right_value = tt_text_arg(args);
        log << const_string(frame.prefix) << const_string(left_expr) << const_string(" == ")
            << const_string(right_expr) << const_string(frame.suffix);
        if (!passed)
            log << const_string(" [") << const_string(left_value) << const_string(" != ")
                << const_string(right_value) << const_string("]");
        break;
    }
    case ct_closeness: {
        char const* left_expr = tt_text_arg(args);
        char const* left_value = tt_text_arg(args);
        char const* right_expr = tt_text_arg(args);
        char const* right_value = tt_text_arg(args);
        tt_text_arg(args);
        char const* tolerance_value = tt_text_arg(args);
        log << const_string("difference between ") << const_string(left_expr) << const_string("{")
            << const_string(left_value) << const_string("}") << const_string(" and ")
            << const_string(right_expr) << const_string("{") << const_string(right_value)
            << const_string("}") << const_string(passed ? " doesn't exceed " : " exceeds ")
            << const_string(tolerance_value) << const_string("%");
        break;
    }
    case ct_smallness: {
        char const* expr = tt_text_arg(args);
        char const* value = tt_text_arg(args);
        tt_text_arg(args);
        char const* tolerance_value = tt_text_arg(args);
        log << const_string("absolute value of ") << const_string(expr) << const_string("{")
            << const_string(value) << const_string("}")
            << const_string(passed ? " doesn't exceed " : " exceeds ") << const_string(tolerance_value);
        break;
    }
    case ct_bitwise: {
        char const* left_expr = tt_text_arg(args);
        char const* right_expr = tt_text_arg(args);
        log << const_string(frame.prefix) << const_string(left_expr) << const_string(" =.= ")
            << const_string(right_expr) << const_string(frame.suffix);
        break;
    }
    case ct_predicate_call: {
        va_list values;
        va_copy(values, args);
        log << const_string(frame.prefix) << description << const_string("( ");
        for (std::size_t i = 0; i < arg_count; ++i) {
            if (i > 0)
                log << const_string(", ");
            log << const_string(tt_text_arg(args));
            tt_text_arg(args);
        }
        log << const_string(" )") << const_string(frame.suffix);
        if (!passed) {
            log << const_string(" for ( ");
            for (std::size_t i = 0; i < arg_count; ++i) {
                if (i > 0)
                    log << const_string(", ");
                tt_text_arg(values);
                log << const_string(tt_text_arg(values));
            }
            log << const_string(" )");
        }
        va_end(values);
        break;
    }
    case ct_range_equality: {
        char const* left_begin = tt_text_arg(args);
        char const* left_end = tt_text_arg(args);
        char const* right_begin = tt_text_arg(args);
        char const* right_end = tt_text_arg(args);
        log << const_string(frame.prefix) << const_string("{ ") << const_string(left_begin)
            << const_string(", ") << const_string(left_end) << const_string(" } == { ")
            << const_string(right_begin) << const_string(", ") << const_string(right_end)
            << const_string(" }") << const_string(frame.suffix);
        break;
    }
    case ct_log_message:
    case ct_checkpoint:
        break;
    }
}

// Reports the outcome to the framework; false when nothing more is to be done.
bool tt_decide_outcome(predicate_result const& outcome, tool_level severity, tt_entry_frame& frame) {
    using namespace unit_test;
    if (outcome.holds() || severity == tl_pass) {
        framework::assertion_result(true);
        frame = {tl_pass, "check ", " passed", level_success};
        return true;
    }
    switch (severity) {
    case tl_warning:
        frame = {tl_warning, "condition ", " is not satisfied", level_warning};
        return true;
    case tl_check:
        framework::assertion_result(false);
        frame = {tl_check, "check ", " failed", level_error};
        return true;
    case tl_critical:
        framework::assertion_result(false);
        frame = {tl_critical, "critical test ", " failed", level_fatal_error};
        return true;
    default:
        framework::assertion_result(false);
        return false;
    }
}

} // namespace

wrap_stringstream& shared_message::get_or_create() {
    if (!stream_)
        stream_ = new tt_shared_message_block;
    return *stream_;
}

shared_message& shared_message::operator=(shared_message const& other) {
    if (other.stream_)
        tt_block_of(other.stream_)->holders.fetch_add(1, std::memory_order_relaxed);
    release();
    stream_ = other.stream_;
    return *this;
}

void shared_message::retain() {
    if (stream_)
        tt_block_of(stream_)->holders.fetch_add(1, std::memory_order_relaxed);
}

void shared_message::release() {
    if (stream_ && tt_block_of(stream_)->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete tt_block_of(stream_);
    stream_ = nullptr;
}

void check_impl(predicate_result const& outcome, wrap_stringstream& description,
                unit_test::const_string source_file, std::size_t source_line, tool_level severity,
                check_type form, std::size_t arg_count, ...) {
    using namespace unit_test;
    tt_entry_frame frame;
    if (!tt_decide_outcome(outcome, severity, frame))
        return;

    if (form >= ct_condition && form <= ct_range_equality) {
        const_string const text = description.text();
        if (form == ct_checkpoint) {
            unit_test_log << log::file(source_file) << log::line(source_line) << log::checkpoint(text);
        } else if (form == ct_log_message) {
            unit_test_log << log::begin() << log::file(source_file) << log::line(source_line)
                          << level_message << text << log::end();
        } else {
            unit_test_log << log::begin() << log::file(source_file) << log::line(source_line)
                          << frame.entry_level;
            va_list args;
            va_start(args, arg_count);
            tt_write_pieces(frame, text, form, arg_count, args);
            va_end(args);
            if (wrap_stringstream* message = outcome.message_stream())
                unit_test_log << const_string(". ") << const_string(message->text());
            unit_test_log << log::end();
        }
    }

    if (frame.effective_level == tl_critical) {
        framework::test_unit_aborted();
        throw execution_aborted();
    }
}

bool pass_fast(unit_test::const_string source_file, std::size_t source_line) {
    using namespace unit_test;
    unsigned long* counter = ut_detail::passed_assertion_counter();
    if (!counter || unit_test_log.threshold_level() <= level_success)
        return false;
    ++*counter;
    unit_test_log.unwritten_entry(source_file, source_line, level_success);
    return true;
}

void print_log_value<char>::operator()(std::ostream& out, char value) {
    if (std::isprint(static_cast<unsigned char>(value)))
        out << '\'' << value << '\'';
    else
        out << std::hex << std::showbase << static_cast<int>(value);
}

void print_log_value<unsigned char>::operator()(std::ostream& out, unsigned char value) {
    out << std::hex << std::showbase << static_cast<unsigned int>(value);
}

void print_log_value<char const*>::operator()(std::ostream& out, char const* value) {
    if (value)
        out << value;
    else
        out << "null string";
}

// Each wide character is narrowed by the stream's locale; one it cannot represent becomes '?'.
void print_log_value<wchar_t const*>::operator()(std::ostream& out, wchar_t const* value) {
    if (!value) {
        out << "null string";
        return;
    }
    auto const& narrower = std::use_facet<std::ctype<wchar_t>>(out.getloc());
    for (; *value; ++value)
        out << narrower.narrow(*value, '?');
}

predicate_result equal_impl(char const* lhs, char const* rhs) {
    return predicate_result(lhs && rhs ? std::strcmp(lhs, rhs) == 0 : lhs == rhs);
}

predicate_result equal_impl(wchar_t const* lhs, wchar_t const* rhs) {
    return predicate_result(lhs && rhs ? std::wcscmp(lhs, rhs) == 0 : lhs == rhs);
}

bool is_defined_impl(unit_test::const_string name, unit_test::const_string expansion) {
    return expansion.trim_left(2) != name;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
