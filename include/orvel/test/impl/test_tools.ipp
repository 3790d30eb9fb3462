#ifndef ORVEL_TEST_IMPL_TEST_TOOLS_IPP
#define ORVEL_TEST_IMPL_TEST_TOOLS_IPP

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/impl/composed_text.ipp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <exception>
#include <limits>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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
void tt_write_pieces(tt_entry_frame const& frame, unit_test::const_string description, check_type form,
                     std::size_t arg_count, va_list& args) {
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
            << const_string(right_expr) << const_string("{") << const_string(right_value) << const_string("}")
            << const_string(passed ? " doesn't exceed " : " exceeds ") << const_string(tolerance_value)
            << const_string("%");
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

// String streams lent to the reports of checks and given back afterwards: making a string
// stream (its locale and facets) costs more than the rest of a failure's report. A report made
// while another one prints its values gets a stream of its own.
struct tt_stream_pool {
    std::vector<std::unique_ptr<wrap_stringstream>> streams;
    std::vector<bool> lent;
};

tt_stream_pool& s_tt_stream_pool() {
    static tt_stream_pool pool;
    return pool;
}

// An empty stream with the settings of a new one, taken from the pool for this object's life.
class tt_pooled_stream {
public:
    tt_pooled_stream() : index_(take()) {}
    tt_pooled_stream(tt_pooled_stream const&) = delete;
    tt_pooled_stream& operator=(tt_pooled_stream const&) = delete;
    ~tt_pooled_stream() { give_back(index_); }

    wrap_stringstream& get() const { return *s_tt_stream_pool().streams[index_]; }

    static std::size_t take() {
        tt_stream_pool& pool = s_tt_stream_pool();
        std::size_t index = 0;
        while (index < pool.lent.size() && pool.lent[index])
            ++index;
        if (index == pool.lent.size()) {
            pool.streams.push_back(std::make_unique<wrap_stringstream>());
            pool.lent.push_back(false);
        }
        pool.lent[index] = true;
        reset(pool.streams[index]->stream());
        return index;
    }

    static void give_back(std::size_t index) { s_tt_stream_pool().lent[index] = false; }

    static void give_back(wrap_stringstream* stream) {
        tt_stream_pool& pool = s_tt_stream_pool();
        for (std::size_t i = 0; i < pool.streams.size(); ++i)
            if (pool.streams[i].get() == stream)
                give_back(i);
    }

private:
    static void reset(std::ostream& out) {
        static_cast<std::stringbuf*>(out.rdbuf())->str(std::string());
        out.clear();
        out.flags(std::ios_base::skipws | std::ios_base::dec);
        out.precision(6);
        out.width(0);
        out.fill(' ');
        if (out.getloc() != std::locale())
            out.imbue(std::locale());
    }

    std::size_t index_;
};

unit_test::const_string tt_file_of(check_site const& site) {
    return unit_test::const_string(site.file, site.file_length);
}

// Prints an operand without letting its printer's stream settings (the hexadecimal base of a
// character printer) reach the text that follows it.
void tt_print_operand(std::ostream& out, log_operand operand) {
    std::ios_base::fmtflags const flags = out.flags();
    std::streamsize const precision = out.precision();
    operand.print(out, operand.value);
    out.flags(flags);
    out.precision(precision);
}

// The text an operand is printed into: cheaper to reset than a pooled string stream. A report made
// while it is in use (by a check inside an operand's printer) takes a pooled stream instead.
struct tt_operand_text {
    unit_test::ut_detail::composed_text text;
    bool in_use = false;
};

tt_operand_text& s_tt_operand_text() {
    static tt_operand_text operand_text;
    return operand_text;
}

// Marks the operand text in use for its life.
class tt_operand_text_lease {
public:
    explicit tt_operand_text_lease(tt_operand_text& operand_text) : in_use_(operand_text.in_use) {
        in_use_ = true;
    }
    tt_operand_text_lease(tt_operand_text_lease const&) = delete;
    tt_operand_text_lease& operator=(tt_operand_text_lease const&) = delete;
    ~tt_operand_text_lease() { in_use_ = false; }

private:
    bool& in_use_;
};

std::string tt_text_of(log_operand operand) {
    tt_operand_text& operand_text = s_tt_operand_text();
    if (!operand_text.in_use) {
        tt_operand_text_lease const lease(operand_text);
        tt_print_operand(operand_text.text.compose_as_new(), operand);
        return operand_text.text.text();
    }
    tt_pooled_stream text;
    tt_print_operand(text.get().stream(), operand);
    return text.get().text();
}

template <typename F>
void tt_print_exact(std::ostream& out, F value) {
    int precision = std::numeric_limits<F>::digits10;
    if (std::isfinite(value)) {
        for (; precision < std::numeric_limits<F>::max_digits10; ++precision) {
            std::ostringstream probe;
            probe.flags(out.flags());
            probe.precision(precision);
            probe << value;
            std::istringstream back(probe.str());
            F read_back = F();
            if (back >> read_back && read_back == value)
                break;
        }
    }
    std::streamsize const previous = out.precision(precision);
    out << value;
    out.precision(previous);
}

void tt_print_wide(std::ostream& out, wchar_t const* text, std::size_t length) {
    auto const& narrower = std::use_facet<std::ctype<wchar_t>>(out.getloc());
    for (std::size_t i = 0; i < length; ++i)
        out << narrower.narrow(text[i], '?');
}

char const* tt_negated_operator(comparison c) {
    switch (c) {
    case cmp_ne:
        return " == ";
    case cmp_lt:
        return " >= ";
    case cmp_le:
        return " > ";
    case cmp_gt:
        return " <= ";
    case cmp_ge:
        return " < ";
    }
    return " ? ";
}

// Splits the text of macro arguments at the commas that separate them: those outside brackets
// and literals (and, when angle is set, outside angle brackets too), trimming blanks.
std::vector<std::string> tt_split_at_commas(char const* text, bool angle) {
    std::vector<std::string> pieces(1);
    int depth = 0;
    char quote = 0;
    for (char const* p = text; *p; ++p) {
        char const c = *p;
        if (quote) {
            if (c == '\\' && p[1]) {
                pieces.back() += c;
                pieces.back() += *++p;
                continue;
            }
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{' || (angle && c == '<')) {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || (angle && c == '>')) {
            --depth;
        } else if (c == ',' && depth == 0) {
            pieces.emplace_back();
            continue;
        }
        pieces.back() += c;
    }
    for (std::string& piece : pieces) {
        std::size_t const first = piece.find_first_not_of(' ');
        std::size_t const last = piece.find_last_not_of(' ');
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
    }
    return pieces;
}

// The predicate and argument texts of a predicate call of count pieces in all.
std::vector<std::string> tt_split_arguments(char const* text, std::size_t count) {
    std::vector<std::string> pieces = tt_split_at_commas(text, false);
    if (pieces.size() != count) {
        std::vector<std::string> with_angles = tt_split_at_commas(text, true);
        if (with_angles.size() == count)
            pieces.swap(with_angles);
    }
    pieces.resize(count);
    return pieces;
}

void tt_separate_mismatch(std::ostream& out) {
    if (out.tellp() > 0)
        out << "; ";
}

// Writes an integer as `out << value` would; into the operand text at once when that is the stream.
template <typename I>
void tt_write_integer(std::ostream& out, I value) {
    unit_test::ut_detail::text_writer(out, &s_tt_operand_text().text) << value;
}

// The forms whose entry includes the description text.
bool tt_form_uses_description(check_type form) {
    switch (form) {
    case ct_condition:
    case ct_message_check:
    case ct_log_message:
    case ct_checkpoint:
    case ct_predicate_call:
        return true;
    default:
        return false;
    }
}

// The description given to check_impl by the forms that have none; nothing is ever written to it.
wrap_stringstream& tt_no_description() {
    static wrap_stringstream none;
    return none;
}

} // namespace

wrap_stringstream& shared_message::get_or_create() {
    if (!stream_)
        stream_ = new tt_shared_message_block;
    return *stream_;
}

// The incoming stream is taken first: release() would clear it when other is this object.
shared_message& shared_message::operator=(shared_message const& other) {
    wrap_stringstream* const incoming = other.stream_;
    if (incoming)
        tt_block_of(incoming)->holders.fetch_add(1, std::memory_order_relaxed);
    release();
    stream_ = incoming;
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
        const_string const text =
            tt_form_uses_description(form) ? const_string(description.text()) : const_string();
        if (form == ct_checkpoint) {
            unit_test_log << log::file(source_file) << log::line(source_line) << log::checkpoint(text);
        } else if (form == ct_log_message) {
            unit_test_log << log::begin() << log::file(source_file) << log::line(source_line) << level_message
                          << text << log::end();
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
    tt_print_wide(out, value, std::wcslen(value));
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

// Without boolalpha a bool is written as the number 1 or 0. Standard libraries differ in how the
// other settings apply to it (one shows a plus sign, another does not), so only plain decimal
// output is written directly and everything else is left to the stream's own operator.
void print_bool(std::ostream& out, bool value) {
    if (!(out.flags() & std::ios_base::boolalpha) && unit_test::ut_detail::writes_plain_decimal(out))
        tt_write_integer(out, static_cast<long long>(value));
    else
        out << value;
}

void print_signed(std::ostream& out, long long value) { tt_write_integer(out, value); }

void print_unsigned(std::ostream& out, unsigned long long value) { tt_write_integer(out, value); }

void print_plain_char(std::ostream& out, char value) { out << value; }

void print_plain(std::ostream& out, double value) { out << value; }

void print_plain(std::ostream& out, long double value) { out << value; }

void print_exact(std::ostream& out, float value) { tt_print_exact(out, value); }

void print_exact(std::ostream& out, double value) { tt_print_exact(out, value); }

void print_exact(std::ostream& out, long double value) { tt_print_exact(out, value); }

void print_pointer(std::ostream& out, void const* value) { out << value; }

void print_text(std::ostream& out, char const* text, std::size_t length) {
    out << unit_test::const_string(text, length);
}

void print_wide_text(std::ostream& out, wchar_t const* text, std::size_t length) {
    tt_print_wide(out, text, length);
}

void print_unprintable(std::ostream& out) { out << "<unprintable>"; }

message_builder& message_builder::operator<<(char const* text) {
    print_log_value<char const*>()(stream().stream(), text);
    return *this;
}

message_builder& message_builder::operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream().stream() << manipulator;
    return *this;
}

message_builder& message_builder::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    stream().stream() << manipulator;
    return *this;
}

wrap_stringstream& message_builder::stream() {
    if (!stream_)
        stream_ = s_tt_stream_pool().streams[tt_pooled_stream::take()].get();
    return *stream_;
}

void message_builder::append(log_operand value) { value.print(stream().stream(), value.value); }

void message_builder::destroy() { tt_pooled_stream::give_back(stream_); }

int compare_c_strings(char const* lhs, char const* rhs) {
    if (lhs && rhs)
        return std::strcmp(lhs, rhs);
    return lhs ? 1 : rhs ? -1 : 0;
}

int compare_c_strings(wchar_t const* lhs, wchar_t const* rhs) {
    if (lhs && rhs)
        return std::wcscmp(lhs, rhs);
    return lhs ? 1 : rhs ? -1 : 0;
}

void report_condition(predicate_result const& outcome, check_site const& site, char const* expression) {
    tt_pooled_stream lease;
    wrap_stringstream& description = lease.get();
    description << expression;
    check_impl(outcome, description, tt_file_of(site), site.line, site.level, ct_condition, 0);
}

void report_message(predicate_result const& outcome, check_site const& site, check_type form,
                    message_builder& message) {
    check_impl(outcome, message.stream(), tt_file_of(site), site.line, site.level, form, 0);
}

bool log_message_unwritten(check_site const& site) {
    using namespace unit_test;
    if (unit_test_log.threshold_level() <= level_message)
        return false;
    unit_test_log.unwritten_entry(tt_file_of(site), site.line, level_message);
    return true;
}

void report_equal(bool holds, check_site const& site, char const* left_expression,
                  char const* right_expression, log_operand left, log_operand right) {
    std::string left_text;
    std::string right_text;
    if (!holds) {
        left_text = tt_text_of(left);
        right_text = tt_text_of(right);
    }
    check_impl(predicate_result(holds), tt_no_description(), tt_file_of(site), site.line, site.level,
               ct_equality, 4, left_expression, left_text.c_str(), right_expression, right_text.c_str());
}

void report_compare(bool holds, check_site const& site, comparison c, char const* description_text,
                    log_operand left, log_operand right) {
    predicate_result outcome(holds);
    if (!holds) {
        std::ostream& message = outcome.message().stream();
        message << '[';
        tt_print_operand(message, left);
        message << tt_negated_operator(c);
        tt_print_operand(message, right);
        message << ']';
    }
    tt_pooled_stream lease;
    wrap_stringstream& description = lease.get();
    description << description_text;
    check_impl(outcome, description, tt_file_of(site), site.line, site.level, ct_condition, 0);
}

void report_close(bool holds, check_site const& site, char const* left_expression,
                  char const* right_expression, char const* tolerance_expression, log_operand left,
                  log_operand right, log_operand tolerance) {
    std::string const left_text = tt_text_of(left);
    std::string const right_text = tt_text_of(right);
    std::string const tolerance_text = tt_text_of(tolerance);
    check_impl(predicate_result(holds), tt_no_description(), tt_file_of(site), site.line, site.level,
               ct_closeness, 6, left_expression, left_text.c_str(), right_expression, right_text.c_str(),
               tolerance_expression, tolerance_text.c_str());
}

void report_small(bool holds, check_site const& site, char const* expression,
                  char const* tolerance_expression, log_operand value, log_operand tolerance) {
    std::string const value_text = tt_text_of(value);
    std::string const tolerance_text = tt_text_of(tolerance);
    check_impl(predicate_result(holds), tt_no_description(), tt_file_of(site), site.line, site.level,
               ct_smallness, 4, expression, value_text.c_str(), tolerance_expression, tolerance_text.c_str());
}

void report_bitwise(check_site const& site, char const* left_expression, char const* right_expression,
                    unsigned long long left, unsigned long long right, unsigned int width) {
    unsigned long long const mask = width >= 64 ? ~0ull : (1ull << width) - 1;
    unsigned long long const differing = (left ^ right) & mask;
    predicate_result outcome(differing == 0);
    if (differing != 0) {
        wrap_stringstream& message = outcome.message();
        message << "Mismatching bit positions:";
        char const* separator = " ";
        for (unsigned int bit = 0; bit < width; ++bit) {
            if (differing >> bit & 1u) {
                message << separator << bit;
                separator = ", ";
            }
        }
    }
    check_impl(outcome, tt_no_description(), tt_file_of(site), site.line, site.level, ct_bitwise, 2,
               left_expression, right_expression);
}

void report_predicate(predicate_result const& outcome, check_site const& site, char const* texts,
                      std::size_t count, log_operand const* values) {
    std::vector<std::string> const expressions = tt_split_arguments(texts, count + 1);
    std::string value_texts[5];
    if (!outcome.holds())
        for (std::size_t i = 0; i < count && i < 5; ++i)
            value_texts[i] = tt_text_of(values[i]);
    char const* expression_of[5] = {};
    for (std::size_t i = 0; i < 5; ++i)
        expression_of[i] = i + 1 < expressions.size() ? expressions[i + 1].c_str() : "";
    tt_pooled_stream lease;
    wrap_stringstream& description = lease.get();
    description << expressions[0];
    check_impl(outcome, description, tt_file_of(site), site.line, site.level, ct_predicate_call, count,
               expression_of[0], value_texts[0].c_str(), expression_of[1], value_texts[1].c_str(),
               expression_of[2], value_texts[2].c_str(), expression_of[3], value_texts[3].c_str(),
               expression_of[4], value_texts[4].c_str());
}

void collection_mismatch(message_builder& message, std::size_t position, log_operand left,
                         log_operand right) {
    std::ostream& out = message.stream().stream();
    tt_separate_mismatch(out);
    out << "Mismatch at position " << position << ": ";
    tt_print_operand(out, left);
    out << " != ";
    tt_print_operand(out, right);
}

void collection_size_mismatch(message_builder& message, std::size_t left_size, std::size_t right_size) {
    std::ostream& out = message.stream().stream();
    tt_separate_mismatch(out);
    out << "Collections size mismatch: " << left_size << " != " << right_size;
}

void report_collections(bool holds, check_site const& site, char const* left_begin, char const* left_end,
                        char const* right_begin, char const* right_end, message_builder& message) {
    predicate_result outcome(holds);
    if (!holds)
        outcome.message() << message.stream().text();
    check_impl(outcome, tt_no_description(), tt_file_of(site), site.line, site.level, ct_range_equality, 4,
               left_begin, left_end, right_begin, right_end);
}

void report_throw(throw_outcome outcome, check_site const& site, char const* statement, char const* exception,
                  char const* predicate) {
    tt_pooled_stream lease;
    wrap_stringstream& description = lease.get();
    description << statement;
    switch (outcome) {
    case to_nothing_thrown:
        description << " does not throw " << exception;
        break;
    case to_thrown:
        description << " throws " << exception;
        if (predicate)
            description << " satisfying " << predicate;
        break;
    case to_thrown_predicate_failed:
        description << " throws " << exception << " not satisfying " << predicate;
        break;
    case to_no_throw_expected:
        description << " throws no exception";
        break;
    }
    bool const holds = outcome == to_thrown || outcome == to_no_throw_expected;
    check_impl(predicate_result(holds), description, tt_file_of(site), site.line, site.level,
               ct_message_check, 0);
}

void report_unexpected_exception(check_site const& site, char const* statement) {
    predicate_result outcome(false);
    try {
        throw;
    } catch (execution_aborted const&) {
        // A failed critical check inside the statement ends the test case as it would elsewhere.
        throw;
    } catch (std::exception const& e) {
        outcome.message() << "what(): " << e.what();
    } catch (...) {
    }
    tt_pooled_stream lease;
    wrap_stringstream& description = lease.get();
    description << statement << " throws an exception";
    check_impl(outcome, description, tt_file_of(site), site.line, site.level, ct_message_check, 0);
}

bool is_close(long double left, long double right, long double tolerance_percent) {
    if (left == right)
        return true;
    if (!std::isfinite(left) || !std::isfinite(right))
        return false;
    long double const difference = std::fabs(left - right);
    long double const fraction = tolerance_percent / 100;
    return difference <= fraction * std::fabs(left) && difference <= fraction * std::fabs(right);
}

bool is_small(long double value, long double tolerance) { return std::fabs(value) <= tolerance; }

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
