#ifndef ORVEL_TEST_TEST_TOOLS_HPP
#define ORVEL_TEST_TEST_TOOLS_HPP

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>
#include <iosfwd>
#include <type_traits>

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

template <bool LogValue, typename T>
void print_value(std::ostream& out, T const& value);

// Writes one value into a log message. A test program may specialise it for its own types.
template <typename T>
struct print_log_value {
    void operator()(std::ostream& out, T const& value) { print_value<true>(out, value); }
};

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

// What the assertion macros below expand to.

// Where a check is written and how severe it is; the file name is a literal of known length. The
// macros make one static constant site per use (ORVEL_TT_SITE), so a check builds nothing at run
// time and the log may keep a site's address.
struct check_site {
    tool_level level;
    char const* file;
    std::size_t file_length;
    std::size_t line;
};

// pass_fast for a check written at this site, which must have static storage duration: the log
// notes only its address.
bool pass_fast(check_site const& site);

// An operand of a check, printed only when an entry needs its text: the value's address and the
// function that prints it.
struct log_operand {
    void const* value;
    void (*print)(std::ostream& out, void const* value);
};

// Printers of the values that this header cannot print itself, having no <ostream>.
void print_bool(std::ostream& out, bool value);
void print_signed(std::ostream& out, long long value);
void print_unsigned(std::ostream& out, unsigned long long value);
void print_plain_char(std::ostream& out, char value);
void print_plain(std::ostream& out, double value);
void print_plain(std::ostream& out, long double value);
// Floating-point values with the fewest digits that read back as the same value.
void print_exact(std::ostream& out, float value);
void print_exact(std::ostream& out, double value);
void print_exact(std::ostream& out, long double value);
void print_pointer(std::ostream& out, void const* value);
void print_text(std::ostream& out, char const* text, std::size_t length);
void print_wide_text(std::ostream& out, wchar_t const* text, std::size_t length);
void print_unprintable(std::ostream& out);

template <typename T>
T const& tt_lvalue() noexcept;
std::ostream& tt_out() noexcept;

template <typename T>
struct tt_dependent_false : std::false_type {};

// Whether `out << value` finds an output operator. With std::ostream incomplete only the
// non-member operators are candidates, which is what a user-defined operator<< is.
template <typename T, typename = void>
struct has_output_operator : std::false_type {};
template <typename T>
struct has_output_operator<T, std::void_t<decltype(tt_out() << tt_lvalue<T>())>> : std::true_type {};

// Whether T has data() pointing at CharT and size(), as std::string and std::string_view have.
template <typename T, typename CharT, typename = void>
struct is_string_like : std::false_type {};
template <typename T, typename CharT>
struct is_string_like<T, CharT, std::void_t<decltype(tt_lvalue<T>().data()), decltype(tt_lvalue<T>().size())>>
    : std::is_same<std::remove_cv_t<std::remove_pointer_t<decltype(tt_lvalue<T>().data())>>, CharT> {};

template <typename T>
constexpr bool is_narrow_char_v =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;

// Prints one value: as a log value (LogValue, the readable forms of print_log_value) or as the
// standard output operator would (messages streamed by the test program).
template <bool LogValue, typename T>
void print_value(std::ostream& out, T const& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        print_bool(out, value);
    } else if constexpr (is_narrow_char_v<U>) {
        if constexpr (!LogValue)
            print_plain_char(out, static_cast<char>(value));
        else if constexpr (std::is_same_v<U, unsigned char>)
            print_log_value<unsigned char>()(out, value);
        else
            print_log_value<char>()(out, static_cast<char>(value));
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (std::is_signed_v<U>)
            print_signed(out, value);
        else
            print_unsigned(out, value);
    } else if constexpr (std::is_floating_point_v<U>) {
        if constexpr (LogValue)
            print_exact(out, value);
        else
            print_plain(out, value);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        print_text(out, "nullptr", 7);
    } else if constexpr (std::is_array_v<U>) {
        print_value<LogValue>(out, static_cast<std::remove_extent_t<U> const*>(value));
    } else if constexpr (std::is_pointer_v<U>) {
        using pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (is_narrow_char_v<pointee>)
            print_log_value<char const*>()(out, reinterpret_cast<char const*>(value));
        else if constexpr (std::is_same_v<pointee, wchar_t>)
            print_log_value<wchar_t const*>()(out, value);
        else if constexpr (std::is_function_v<pointee>)
            print_pointer(out, reinterpret_cast<void const*>(value));
        else
            print_pointer(out, const_cast<pointee const*>(value));
    } else if constexpr (is_string_like<U, char>::value) {
        print_text(out, value.data(), value.size());
    } else if constexpr (is_string_like<U, wchar_t>::value) {
        print_wide_text(out, value.data(), value.size());
    } else if constexpr (has_output_operator<U>::value) {
        out << value;
    } else if constexpr (std::is_enum_v<U>) {
        if constexpr (std::is_signed_v<std::underlying_type_t<U>>)
            print_signed(out, static_cast<long long>(value));
        else
            print_unsigned(out, static_cast<unsigned long long>(value));
    } else {
        static_assert(tt_dependent_false<T>::value,
                      "this value has no operator<<(std::ostream&, T const&) to print it with: declare "
                      "one, or declare the type unprintable with ORVEL_TEST_DONT_PRINT_LOG_VALUE(T)");
    }
}

template <typename T>
void print_log_operand(std::ostream& out, void const* value) {
    print_log_value<T>()(out, *static_cast<T const*>(value));
}

template <typename T>
void print_plain_operand(std::ostream& out, void const* value) {
    print_value<false>(out, *static_cast<T const*>(value));
}

template <typename T>
log_operand log_value_of(T const& value) {
    return {&value, &print_log_operand<T>};
}

// Collects a message streamed by the test program ("x is " << x); it borrows a stream from the
// library on first use and gives it back at its end, so a message never streamed costs nothing.
class message_builder {
public:
    message_builder() = default;
    message_builder(message_builder const&) = delete;
    message_builder& operator=(message_builder const&) = delete;
    ~message_builder() {
        if (stream_)
            destroy();
    }

    template <typename T>
    message_builder& operator<<(T const& value) {
        append({&value, &print_plain_operand<T>});
        return *this;
    }
    message_builder& operator<<(char const* text);
    message_builder& operator<<(std::ostream& (*manipulator)(std::ostream&));
    message_builder& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

    wrap_stringstream& stream();

private:
    void append(log_operand value);
    void destroy();

    wrap_stringstream* stream_ = nullptr;
};

// The outcome of a condition: a predicate_result as it is (with its message), anything else
// converted to bool.
inline bool holds(predicate_result const& result) { return result.holds(); }
template <typename T>
bool holds(T const& value) {
    return static_cast<bool>(value);
}
inline predicate_result const& outcome_of(predicate_result const& result) { return result; }
template <typename T>
predicate_result outcome_of(T const& value) {
    return predicate_result(static_cast<bool>(value));
}

template <typename T>
constexpr bool is_c_string_v =
    std::is_same_v<std::decay_t<T>, char const*> || std::is_same_v<std::decay_t<T>, char*>;
template <typename T>
constexpr bool is_wide_c_string_v =
    std::is_same_v<std::decay_t<T>, wchar_t const*> || std::is_same_v<std::decay_t<T>, wchar_t*>;
template <typename L, typename R>
constexpr bool are_integers_v =
    std::is_integral_v<L>&& std::is_integral_v<R> && !std::is_same_v<L, bool> && !std::is_same_v<R, bool>;

// C strings ordered by content, a null pointer before every string.
int compare_c_strings(char const* lhs, char const* rhs);
int compare_c_strings(wchar_t const* lhs, wchar_t const* rhs);

// Integers compared by value, whatever their types' signedness.
template <typename L, typename R>
constexpr bool integer_less(L left, R right) {
    using ull = unsigned long long;
    if constexpr (std::is_signed_v<L> && std::is_signed_v<R>)
        return static_cast<long long>(left) < static_cast<long long>(right);
    else if constexpr (std::is_signed_v<L>)
        return left < 0 || static_cast<ull>(left) < static_cast<ull>(right);
    else if constexpr (std::is_signed_v<R>)
        return right >= 0 && static_cast<ull>(left) < static_cast<ull>(right);
    else
        return static_cast<ull>(left) < static_cast<ull>(right);
}
template <typename L, typename R>
constexpr bool integer_equal(L left, R right) {
    return !integer_less(left, right) && !integer_less(right, left);
}

// Equality of floating-point values is what the test program asked for here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

template <typename L, typename R>
bool values_equal(L const& left, R const& right) {
    if constexpr (is_c_string_v<L> && is_c_string_v<R>)
        return compare_c_strings(left, right) == 0;
    else if constexpr (is_wide_c_string_v<L> && is_wide_c_string_v<R>)
        return compare_c_strings(left, right) == 0;
    else if constexpr (are_integers_v<L, R>)
        return integer_equal(left, right);
    else
        return left == right;
}

enum comparison { cmp_ne, cmp_lt, cmp_le, cmp_gt, cmp_ge };

template <comparison C, typename L, typename R>
bool values_compare(L const& left, R const& right) {
    if constexpr ((is_c_string_v<L> && is_c_string_v<R>) ||
                  (is_wide_c_string_v<L> && is_wide_c_string_v<R>)) {
        int const order = compare_c_strings(left, right);
        return C == cmp_ne   ? order != 0
               : C == cmp_lt ? order < 0
               : C == cmp_le ? order <= 0
               : C == cmp_gt ? order > 0
                             : order >= 0;
    } else if constexpr (are_integers_v<L, R>) {
        if constexpr (C == cmp_ne)
            return !integer_equal(left, right);
        else if constexpr (C == cmp_lt)
            return integer_less(left, right);
        else if constexpr (C == cmp_le)
            return !integer_less(right, left);
        else if constexpr (C == cmp_gt)
            return integer_less(right, left);
        else
            return !integer_less(left, right);
    } else if constexpr (C == cmp_ne) {
        return left != right;
    } else if constexpr (C == cmp_lt) {
        return left < right;
    } else if constexpr (C == cmp_le) {
        return left <= right;
    } else if constexpr (C == cmp_gt) {
        return left > right;
    } else {
        return left >= right;
    }
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The slow paths: they build the texts of an entry and call check_impl.
void report_condition(predicate_result const& outcome, check_site const& site, char const* expression);
void report_message(predicate_result const& outcome, check_site const& site, check_type form,
                    message_builder& message);
// For a log message the log would not write: its effects on the log, and true; else false.
bool log_message_unwritten(check_site const& site);
void report_equal(bool holds, check_site const& site, char const* left_expression,
                  char const* right_expression, log_operand left, log_operand right);
void report_compare(bool holds, check_site const& site, comparison c, char const* description,
                    log_operand left, log_operand right);
void report_close(bool holds, check_site const& site, char const* left_expression,
                  char const* right_expression, char const* tolerance_expression, log_operand left,
                  log_operand right, log_operand tolerance);
void report_small(bool holds, check_site const& site, char const* expression,
                  char const* tolerance_expression, log_operand value, log_operand tolerance);
void report_bitwise(check_site const& site, char const* left_expression, char const* right_expression,
                    unsigned long long left, unsigned long long right, unsigned int width);

// texts: the predicate and its arguments as written, separated by commas.
void report_predicate(predicate_result const& outcome, check_site const& site, char const* texts,
                      std::size_t count, log_operand const* values);

// Appends the description of one mismatch of two collections to message.
void collection_mismatch(message_builder& message, std::size_t position, log_operand left, log_operand right);
void collection_size_mismatch(message_builder& message, std::size_t left_size, std::size_t right_size);
void report_collections(bool holds, check_site const& site, char const* left_begin, char const* left_end,
                        char const* right_begin, char const* right_end, message_builder& message);

// What happened when the statement of a throw check ran.
enum throw_outcome { to_nothing_thrown, to_thrown, to_thrown_predicate_failed, to_no_throw_expected };
void report_throw(throw_outcome outcome, check_site const& site, char const* statement, char const* exception,
                  char const* predicate);
// Reports the exception being handled, from inside its catch handler.
void report_unexpected_exception(check_site const& site, char const* statement);

// Whether two values are close within a tolerance in percent, relative to each of them.
bool is_close(long double left, long double right, long double tolerance_percent);
bool is_small(long double value, long double tolerance);

template <typename P>
void check_condition(check_site const& site, P const& condition, char const* expression) {
    if (!(holds(condition) && pass_fast(site)))
        report_condition(outcome_of(condition), site, expression);
}

template <typename P>
bool check_passes_fast(check_site const& site, P const& condition) {
    return holds(condition) && pass_fast(site);
}

template <typename P>
void report_message_check(check_site const& site, P const& condition, message_builder& message) {
    report_message(outcome_of(condition), site, ct_message_check, message);
}

// An operand as the report of a failed check takes it: a scalar by value, so that a check never
// takes the address of the test program's variable and the optimiser may keep it in a register.
template <typename T>
using reported_t = std::conditional_t<std::is_scalar_v<T> && !std::is_volatile_v<T>, T, T const&>;

template <typename L, typename R>
void report_equal_of(bool passed, check_site const& site, char const* left_expression,
                     char const* right_expression, reported_t<L> left, reported_t<R> right) {
    report_equal(passed, site, left_expression, right_expression, log_value_of<L>(left),
                 log_value_of<R>(right));
}

template <typename L, typename R>
void check_equal(check_site const& site, L const& left, R const& right, char const* left_expression,
                 char const* right_expression) {
    bool const passed = values_equal(left, right);
    if (!(passed && pass_fast(site)))
        report_equal_of<L, R>(passed, site, left_expression, right_expression, left, right);
}

template <comparison C, typename L, typename R>
void report_compare_of(bool passed, check_site const& site, char const* description, reported_t<L> left,
                       reported_t<R> right) {
    report_compare(passed, site, C, description, log_value_of<L>(left), log_value_of<R>(right));
}

template <comparison C, typename L, typename R>
void check_compare(check_site const& site, L const& left, R const& right, char const* description) {
    bool const passed = values_compare<C>(left, right);
    if (!(passed && pass_fast(site)))
        report_compare_of<C, L, R>(passed, site, description, left, right);
}

template <typename L, typename R, typename T>
void report_close_of(bool passed, check_site const& site, char const* left_expression,
                     char const* right_expression, char const* tolerance_expression, reported_t<L> left,
                     reported_t<R> right, reported_t<T> tolerance) {
    report_close(passed, site, left_expression, right_expression, tolerance_expression, log_value_of<L>(left),
                 log_value_of<R>(right), log_value_of<T>(tolerance));
}

template <typename L, typename R, typename T>
void check_close(check_site const& site, L const& left, R const& right, T const& tolerance,
                 char const* left_expression, char const* right_expression,
                 char const* tolerance_expression) {
    static_assert(std::is_arithmetic_v<L> && std::is_arithmetic_v<R> && std::is_arithmetic_v<T>,
                  "ORVEL_CHECK_CLOSE compares arithmetic values with an arithmetic tolerance");
    bool const passed = is_close(static_cast<long double>(left), static_cast<long double>(right),
                                 static_cast<long double>(tolerance));
    if (!(passed && pass_fast(site)))
        report_close_of<L, R, T>(passed, site, left_expression, right_expression, tolerance_expression, left,
                                 right, tolerance);
}

template <typename V, typename T>
void report_small_of(bool passed, check_site const& site, char const* expression,
                     char const* tolerance_expression, reported_t<V> value, reported_t<T> tolerance) {
    report_small(passed, site, expression, tolerance_expression, log_value_of<V>(value),
                 log_value_of<T>(tolerance));
}

template <typename V, typename T>
void check_small(check_site const& site, V const& value, T const& tolerance, char const* expression,
                 char const* tolerance_expression) {
    static_assert(std::is_arithmetic_v<V> && std::is_arithmetic_v<T>,
                  "ORVEL_CHECK_SMALL checks an arithmetic value with an arithmetic tolerance");
    bool const passed = is_small(static_cast<long double>(value), static_cast<long double>(tolerance));
    if (!(passed && pass_fast(site)))
        report_small_of<V, T>(passed, site, expression, tolerance_expression, value, tolerance);
}

template <typename L, typename R>
void check_bitwise(check_site const& site, L const& left, R const& right, char const* left_expression,
                   char const* right_expression) {
    static_assert((std::is_integral_v<L> || std::is_enum_v<L>)&&(
                      std::is_integral_v<R> || std::is_enum_v<R>)&&sizeof(L) <= sizeof(unsigned long long) &&
                      sizeof(R) <= sizeof(unsigned long long),
                  "ORVEL_CHECK_BITWISE_EQUAL compares integers of at most 64 bits");
    constexpr unsigned int width = 8 * (sizeof(L) > sizeof(R) ? sizeof(L) : sizeof(R));
    constexpr unsigned long long mask = width >= 64 ? ~0ull : (1ull << (width % 64)) - 1;
    auto const left_bits = static_cast<unsigned long long>(left);
    auto const right_bits = static_cast<unsigned long long>(right);
    if (!(((left_bits ^ right_bits) & mask) == 0 && pass_fast(site)))
        report_bitwise(site, left_expression, right_expression, left_bits, right_bits, width);
}

template <typename P, typename... A>
void check_predicate(check_site const& site, char const* texts, P&& predicate, A&&... arguments) {
    static_assert(sizeof...(A) <= 5, "ORVEL_CHECK_PREDICATE takes at most five arguments");
    auto const& result = predicate(arguments...);
    if (holds(result) && pass_fast(site))
        return;
    log_operand const values[sizeof...(A) + 1] = {log_value_of(arguments)..., log_operand{nullptr, nullptr}};
    report_predicate(outcome_of(result), site, texts, sizeof...(A), values);
}

template <typename I1, typename I2>
void check_collections(check_site const& site, I1 left, I1 left_end, I2 right, I2 right_end,
                       char const* left_begin_expression, char const* left_end_expression,
                       char const* right_begin_expression, char const* right_end_expression) {
    message_builder mismatches;
    bool passed = true;
    std::size_t position = 0;
    for (; left != left_end && right != right_end; ++left, ++right, ++position) {
        if (!values_equal(*left, *right)) {
            passed = false;
            collection_mismatch(mismatches, position, log_value_of(*left), log_value_of(*right));
        }
    }
    if (left != left_end || right != right_end) {
        passed = false;
        std::size_t left_size = position;
        std::size_t right_size = position;
        for (; left != left_end; ++left)
            ++left_size;
        for (; right != right_end; ++right)
            ++right_size;
        collection_size_mismatch(mismatches, left_size, right_size);
    }
    if (!(passed && pass_fast(site)))
        report_collections(passed, site, left_begin_expression, left_end_expression, right_begin_expression,
                           right_end_expression, mismatches);
}

inline void check_throw(check_site const& site, throw_outcome outcome, char const* statement,
                        char const* exception, char const* predicate) {
    if (!((outcome == to_thrown || outcome == to_no_throw_expected) && pass_fast(site)))
        report_throw(outcome, site, statement, exception, predicate);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

// The assertion macros. Every macro is one statement, evaluates each operand exactly once and reports its own
// file and line. WARN failures are logged as warnings and not counted, CHECK failures are counted errors, and
// a failed REQUIRE also ends the test case.

#define ORVEL_TT_STRINGIZE(...) #__VA_ARGS__
#define ORVEL_TT_STRINGIZE_EXPANDED(...) ORVEL_TT_STRINGIZE(__VA_ARGS__)

#define ORVEL_TT_NS ::orvel::test_tools::tt_detail
// Declares the static site orvel_tt_site_ of the macro being expanded. The initialiser is in
// parentheses so that no comma is bare: a check may be the statement of another check.
#define ORVEL_TT_SITE(L)                                                                                     \
    static constexpr ORVEL_TT_NS::check_site orvel_tt_site_ =                                                \
        (ORVEL_TT_NS::check_site{ORVEL_TT_NS::L, __FILE__, sizeof(__FILE__) - 1, __LINE__})
// One statement that checks at its own static site.
#define ORVEL_TT_AT_SITE(L, CHECK)                                                                           \
    do {                                                                                                     \
        ORVEL_TT_SITE(L);                                                                                    \
        CHECK;                                                                                               \
    } while (false)

// The texts of the operands are made by the public macros, before their arguments are expanded.
#define ORVEL_TT_CHECK(L, TEXT, ...)                                                                         \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_condition(orvel_tt_site_, (__VA_ARGS__), TEXT))

#define ORVEL_TT_CHECK_MESSAGE(L, P, M)                                                                      \
    do {                                                                                                     \
        ORVEL_TT_SITE(L);                                                                                    \
        auto const& orvel_tt_outcome_ = (P);                                                                 \
        if (!ORVEL_TT_NS::check_passes_fast(orvel_tt_site_, orvel_tt_outcome_))                              \
            ORVEL_TT_NS::report_message_check(orvel_tt_site_, orvel_tt_outcome_,                             \
                                              ORVEL_TT_NS::message_builder() << M);                          \
    } while (false)

#define ORVEL_TT_MESSAGE_ENTRY(L, FORM, M)                                                                   \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::report_message(false, orvel_tt_site_, ORVEL_TT_NS::FORM,                \
                                                    ORVEL_TT_NS::message_builder() << M))

#define ORVEL_TT_EQUAL(L, A, B, TA, TB)                                                                      \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_equal(orvel_tt_site_, (A), (B), TA, TB))
#define ORVEL_TT_COMPARE(L, C, A, B, TEXT)                                                                   \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_compare<ORVEL_TT_NS::C>(orvel_tt_site_, (A), (B), TEXT))
#define ORVEL_TT_CLOSE(L, A, B, T, TA, TB, TT)                                                               \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_close(orvel_tt_site_, (A), (B), (T), TA, TB, TT))
#define ORVEL_TT_SMALL(L, V, T, TV, TT)                                                                      \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_small(orvel_tt_site_, (V), (T), TV, TT))
#define ORVEL_TT_BITWISE_EQUAL(L, A, B, TA, TB)                                                              \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_bitwise(orvel_tt_site_, (A), (B), TA, TB))
#define ORVEL_TT_PREDICATE(L, TEXT, ...)                                                                     \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_predicate(orvel_tt_site_, TEXT, __VA_ARGS__))
#define ORVEL_TT_EQUAL_COLLECTIONS(L, B1, E1, B2, E2, T1, T2, T3, T4)                                        \
    ORVEL_TT_AT_SITE(L,                                                                                      \
                     ORVEL_TT_NS::check_collections(orvel_tt_site_, (B1), (E1), (B2), (E2), T1, T2, T3, T4))

#define ORVEL_TT_THROW(L, S, E, TS, TE)                                                                      \
    do {                                                                                                     \
        ORVEL_TT_NS::throw_outcome orvel_tt_outcome_ = ORVEL_TT_NS::to_nothing_thrown;                       \
        try {                                                                                                \
            S;                                                                                               \
        } catch (E const&) {                                                                                 \
            orvel_tt_outcome_ = ORVEL_TT_NS::to_thrown;                                                      \
        }                                                                                                    \
        ORVEL_TT_SITE(L);                                                                                    \
        ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_outcome_, TS, TE, nullptr);                        \
    } while (false)

#define ORVEL_TT_EXCEPTION(L, S, E, P, TS, TE, TP)                                                           \
    do {                                                                                                     \
        ORVEL_TT_NS::throw_outcome orvel_tt_outcome_ = ORVEL_TT_NS::to_nothing_thrown;                       \
        try {                                                                                                \
            S;                                                                                               \
        } catch (E const& orvel_tt_exception_) {                                                             \
            orvel_tt_outcome_ = ORVEL_TT_NS::holds(P(orvel_tt_exception_))                                   \
                                    ? ORVEL_TT_NS::to_thrown                                                 \
                                    : ORVEL_TT_NS::to_thrown_predicate_failed;                               \
        }                                                                                                    \
        ORVEL_TT_SITE(L);                                                                                    \
        ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_outcome_, TS, TE, TP);                             \
    } while (false)

#define ORVEL_TT_NO_THROW(L, S, TS)                                                                          \
    do {                                                                                                     \
        bool orvel_tt_thrown_ = false;                                                                       \
        try {                                                                                                \
            S;                                                                                               \
        } catch (...) {                                                                                      \
            orvel_tt_thrown_ = true;                                                                         \
            ORVEL_TT_SITE(L);                                                                                \
            ORVEL_TT_NS::report_unexpected_exception(orvel_tt_site_, TS);                                    \
        }                                                                                                    \
        if (!orvel_tt_thrown_)                                                                               \
            ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::check_throw(orvel_tt_site_, ORVEL_TT_NS::to_no_throw_expected,  \
                                                         TS, nullptr, nullptr));                             \
    } while (false)

#define ORVEL_WARN(...) ORVEL_TT_CHECK(tl_warning, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_CHECK(...) ORVEL_TT_CHECK(tl_check, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_REQUIRE(...) ORVEL_TT_CHECK(tl_critical, #__VA_ARGS__, __VA_ARGS__)

#define ORVEL_WARN_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_warning, P, M)
#define ORVEL_CHECK_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_check, P, M)
#define ORVEL_REQUIRE_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_critical, P, M)

#define ORVEL_WARN_EQUAL(A, B) ORVEL_TT_EQUAL(tl_warning, A, B, #A, #B)
#define ORVEL_CHECK_EQUAL(A, B) ORVEL_TT_EQUAL(tl_check, A, B, #A, #B)
#define ORVEL_REQUIRE_EQUAL(A, B) ORVEL_TT_EQUAL(tl_critical, A, B, #A, #B)

#define ORVEL_WARN_NE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_ne, A, B, #A " != " #B)
#define ORVEL_CHECK_NE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_ne, A, B, #A " != " #B)
#define ORVEL_REQUIRE_NE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_ne, A, B, #A " != " #B)
#define ORVEL_WARN_LT(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_lt, A, B, #A " < " #B)
#define ORVEL_CHECK_LT(A, B) ORVEL_TT_COMPARE(tl_check, cmp_lt, A, B, #A " < " #B)
#define ORVEL_REQUIRE_LT(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_lt, A, B, #A " < " #B)
#define ORVEL_WARN_LE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_le, A, B, #A " <= " #B)
#define ORVEL_CHECK_LE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_le, A, B, #A " <= " #B)
#define ORVEL_REQUIRE_LE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_le, A, B, #A " <= " #B)
#define ORVEL_WARN_GT(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_gt, A, B, #A " > " #B)
#define ORVEL_CHECK_GT(A, B) ORVEL_TT_COMPARE(tl_check, cmp_gt, A, B, #A " > " #B)
#define ORVEL_REQUIRE_GT(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_gt, A, B, #A " > " #B)
#define ORVEL_WARN_GE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_ge, A, B, #A " >= " #B)
#define ORVEL_CHECK_GE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_ge, A, B, #A " >= " #B)
#define ORVEL_REQUIRE_GE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_ge, A, B, #A " >= " #B)

#define ORVEL_WARN_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_warning, A, B, T, #A, #B, #T)
#define ORVEL_CHECK_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_check, A, B, T, #A, #B, #T)
#define ORVEL_REQUIRE_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_critical, A, B, T, #A, #B, #T)

#define ORVEL_WARN_SMALL(V, T) ORVEL_TT_SMALL(tl_warning, V, T, #V, #T)
#define ORVEL_CHECK_SMALL(V, T) ORVEL_TT_SMALL(tl_check, V, T, #V, #T)
#define ORVEL_REQUIRE_SMALL(V, T) ORVEL_TT_SMALL(tl_critical, V, T, #V, #T)

#define ORVEL_WARN_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_warning, A, B, #A, #B)
#define ORVEL_CHECK_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_check, A, B, #A, #B)
#define ORVEL_REQUIRE_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_critical, A, B, #A, #B)

// ORVEL_CHECK_PREDICATE(P, a, b): calls P(a, b), which returns bool or predicate_result.
#define ORVEL_WARN_PREDICATE(...) ORVEL_TT_PREDICATE(tl_warning, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_CHECK_PREDICATE(...) ORVEL_TT_PREDICATE(tl_check, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_REQUIRE_PREDICATE(...) ORVEL_TT_PREDICATE(tl_critical, #__VA_ARGS__, __VA_ARGS__)

#define ORVEL_WARN_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                         \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_warning, B1, E1, B2, E2, #B1, #E1, #B2, #E2)
#define ORVEL_CHECK_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                        \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_check, B1, E1, B2, E2, #B1, #E1, #B2, #E2)
#define ORVEL_REQUIRE_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                      \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_critical, B1, E1, B2, E2, #B1, #E1, #B2, #E2)

#define ORVEL_WARN_THROW(S, E) ORVEL_TT_THROW(tl_warning, S, E, #S, #E)
#define ORVEL_CHECK_THROW(S, E) ORVEL_TT_THROW(tl_check, S, E, #S, #E)
#define ORVEL_REQUIRE_THROW(S, E) ORVEL_TT_THROW(tl_critical, S, E, #S, #E)

#define ORVEL_WARN_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_warning, S, E, P, #S, #E, #P)
#define ORVEL_CHECK_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_check, S, E, P, #S, #E, #P)
#define ORVEL_REQUIRE_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_critical, S, E, P, #S, #E, #P)

#define ORVEL_WARN_NO_THROW(S) ORVEL_TT_NO_THROW(tl_warning, S, #S)
#define ORVEL_CHECK_NO_THROW(S) ORVEL_TT_NO_THROW(tl_check, S, #S)
#define ORVEL_REQUIRE_NO_THROW(S) ORVEL_TT_NO_THROW(tl_critical, S, #S)

// A failed check with message M (ORVEL_FAIL: a failed critical one); M may be streamed: "x is " << x.
#define ORVEL_ERROR(M) ORVEL_TT_MESSAGE_ENTRY(tl_check, ct_message_check, M)
#define ORVEL_FAIL(M) ORVEL_TT_MESSAGE_ENTRY(tl_critical, ct_message_check, M)
// A free message in the log, and a checkpoint named in a later report of an exception.
#define ORVEL_MESSAGE(M)                                                                                     \
    do {                                                                                                     \
        ORVEL_TT_SITE(tl_warning);                                                                           \
        if (!ORVEL_TT_NS::log_message_unwritten(orvel_tt_site_))                                             \
            ORVEL_TT_NS::report_message(false, orvel_tt_site_, ORVEL_TT_NS::ct_log_message,                  \
                                        ORVEL_TT_NS::message_builder() << M);                                \
    } while (false)
#define ORVEL_CHECKPOINT(M) ORVEL_TT_MESSAGE_ENTRY(tl_warning, ct_checkpoint, M)

// Whether a preprocessor symbol is defined (to anything but its own name).
// clang-format off
#define ORVEL_IS_DEFINED(SYMBOL) ORVEL_TT_NS::is_defined_impl(#SYMBOL, ORVEL_TT_STRINGIZE_EXPANDED(()SYMBOL))
// clang-format on

// Declares T not printable: values of T are shown by a placeholder in the log. Use at global scope.
#define ORVEL_TEST_DONT_PRINT_LOG_VALUE(...)                                                                 \
    namespace orvel {                                                                                        \
    namespace test_tools {                                                                                   \
    namespace tt_detail {                                                                                    \
    template <>                                                                                              \
    struct print_log_value<__VA_ARGS__> {                                                                    \
        void operator()(std::ostream& out, __VA_ARGS__ const&) { print_unprintable(out); }                   \
    };                                                                                                       \
    }                                                                                                        \
    }                                                                                                        \
    }

#endif
