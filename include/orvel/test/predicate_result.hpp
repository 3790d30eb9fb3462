#ifndef ORVEL_TEST_PREDICATE_RESULT_HPP
#define ORVEL_TEST_PREDICATE_RESULT_HPP

// The outcome of a check (predicate_result, which a predicate of the test program may return with a
// message), the severities and forms of checks, and check_impl, which counts and logs a check whose
// texts its caller formatted, on the path of every other check.

#include <orvel/test/basic_cstring.hpp>

namespace orvel {

template <typename CharT>
class basic_wrap_stringstream;
using wrap_stringstream = basic_wrap_stringstream<char>;

namespace test_tools {
namespace tt_detail {

// The severity of a check. (Both enumerations have int as their underlying type, so that the
// values outside the named ones that check_impl accepts are valid values.)
enum tool_level : int { tl_warning = 0, tl_check = 1, tl_critical = 2, tl_pass = 3 };

// The form of a check: it decides the extra arguments of check_impl and the entry's wording.
enum check_type : int {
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

struct message_slot;

// A shared, reference-counted slot for a message stream. The slot is made when a copy first shares
// it (copies are rare), the stream when it is first asked for, so that copies made before the
// message is written still show it, and a result that is neither copied nor given a message
// allocates nothing.
class shared_message {
public:
    shared_message() = default;
    shared_message(shared_message const& other) : slot_(other.share()) {}
    shared_message& operator=(shared_message const& other);
    // A result moved from (a temporary, a returned one) hands its slot over without making one.
    shared_message(shared_message&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }
    shared_message& operator=(shared_message&& other) noexcept;
    ~shared_message() {
        if (slot_)
            release();
    }

    // The stream, null until made.
    wrap_stringstream* get() const;
    wrap_stringstream& get_or_create();

private:
    message_slot* share() const;
    void release();

    mutable message_slot* slot_ = nullptr;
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
                unit_test::const_string source_file, unsigned int source_line, tool_level severity,
                check_type form, unsigned int arg_count, ...);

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
