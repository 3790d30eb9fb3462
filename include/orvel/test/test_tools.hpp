#ifndef ORVEL_TEST_TEST_TOOLS_HPP
#define ORVEL_TEST_TEST_TOOLS_HPP

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>
#include <iosfwd>

namespace orvel {

template <typename CharT>
class basic_wrap_stringstream;
using wrap_stringstream = basic_wrap_stringstream<char>;

namespace test_tools {
namespace tt_detail {

// The severity of a check.
enum tool_level { tl_warning = 0, tl_check = 1, tl_critical = 2, tl_pass = 3 };

// The form of a check: it decides the extra arguments of check_impl and the entry's wording.
enum check_type {
    ct_condition = 0,
    ct_message_check = 1,
    ct_equality = 2,
    ct_closeness = 3,
    ct_smallness = 4,
    ct_bitwise = 5,
    ct_log_message = 6,
    ct_checkpoint = 7,
    ct_predicate_call = 8,
    ct_range_equality = 9
};

// A shared, reference-counted message stream; null until first asked for.
class shared_message {
public:
    shared_message() = default;
    shared_message(shared_message const& other) : stream_(other.stream_) { retain(); }
    shared_message& operator=(shared_message const& other);
    ~shared_message() { release(); }

    wrap_stringstream* get() const { return stream_; }
    wrap_stringstream& get_or_create();

private:
    void retain();
    void release();

    wrap_stringstream* stream_ = nullptr;
};

} // namespace tt_detail

// The outcome of a check, with an optional message explaining a failure.
class predicate_result {
public:
    predicate_result(bool holds) : holds_(holds) {}

    bool holds() const { return holds_; }
    bool operator!() const { return !holds_; }
    explicit operator bool() const { return holds_; }

    // The message stream, made empty on the first call; copies of a result share it.
    wrap_stringstream& message() { return message_.get_or_create(); }
    bool has_message() const { return message_.get() != nullptr; }
    wrap_stringstream* message_stream() const { return message_.get(); }

private:
    bool holds_;
    tt_detail::shared_message message_;
};

namespace tt_detail {

// Counts, logs and, for a failed critical check, aborts the test case. The extra arguments are
// char const* texts, as many as the check type asks for.
void check_impl(predicate_result const& outcome, wrap_stringstream& description,
                unit_test::const_string source_file, std::size_t source_line, tool_level severity,
                check_type form, std::size_t arg_count, ...);

// The effects check_impl has for a passed check whose entry the log would not write, when they
// can be had without the observers and the entry protocol; false when the caller must call
// check_impl instead.
bool pass_fast(unit_test::const_string source_file, std::size_t source_line);

// Writes one value into a log message.
template <typename T>
struct print_log_value;

template <>
struct print_log_value<char> {
    void operator()(std::ostream& out, char value);
};
template <>
struct print_log_value<unsigned char> {
    void operator()(std::ostream& out, unsigned char value);
};
template <>
struct print_log_value<char const*> {
    void operator()(std::ostream& out, char const* value);
};
template <>
struct print_log_value<wchar_t const*> {
    void operator()(std::ostream& out, wchar_t const* value);
};

// C strings compared by content; two null pointers are equal, a null pointer and a string are not.
predicate_result equal_impl(char const* lhs, char const* rhs);
predicate_result equal_impl(wchar_t const* lhs, wchar_t const* rhs);

// Whether a preprocessor symbol is defined, from its name and a two-character lead-in followed
// by its expansion.
bool is_defined_impl(unit_test::const_string name, unit_test::const_string expansion);

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
