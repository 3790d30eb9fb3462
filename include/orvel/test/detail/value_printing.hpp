#ifndef ORVEL_TEST_DETAIL_VALUE_PRINTING_HPP
#define ORVEL_TEST_DETAIL_VALUE_PRINTING_HPP

// How the assertion tools print the operands of a check: print_log_value for the log, the printers
// of the values this header cannot print without <ostream>, and the choice between them by type.

#include <cstddef>
#include <iosfwd>
#include <type_traits>

namespace orvel {
namespace test_tools {
namespace tt_detail {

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

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
