#ifndef ORVEL_TEST_DETAIL_VALUE_PRINTING_HPP
#define ORVEL_TEST_DETAIL_VALUE_PRINTING_HPP

// How the assertion tools print the operands of a check: print_log_value for the log, the printers
// of the values this header cannot print without <ostream>, and the choice between them by type.

#include <orvel/test/detail/traits.hpp>

#include <cstddef>
#include <iosfwd>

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
// Text between double quotes, the quote, the backslash and control characters escaped (\", \\,
// \n, \t, \r, \x01), as strings are shown inside containers, pairs, tuples and optionals; a null
// C string as "null string", unquoted.
void print_quoted(std::ostream& out, char const* text, std::size_t length);
void print_quoted(std::ostream& out, char const* text);
void print_quoted_wide(std::ostream& out, wchar_t const* text, std::size_t length);
void print_quoted_wide(std::ostream& out, wchar_t const* text);
void print_unprintable(std::ostream& out);
// "<unprintable NAME>", NAME taken from the function signature text of type_signature<T>.
void print_unprintable(std::ostream& out, char const* type_signature);
// Prints an operand with the stream's format flags and precision put back afterwards, so that a
// printer's settings (the hexadecimal base of a character) reach nothing that follows.
void print_kept(std::ostream& out, log_operand operand);
// ", ... N more}": the end of a range elided after its first elements.
void print_elided(std::ostream& out, std::size_t left_out);

// How many elements of a range are printed before the rest is elided.
constexpr std::size_t printed_range_elements = 20;

template <typename T>
char const* type_signature() {
    return __PRETTY_FUNCTION__;
}

// A value and a stream to name in unevaluated expressions only; never defined.
template <typename T>
T const& lvalue_of() noexcept;
std::ostream& some_ostream() noexcept;

template <typename T>
struct dependent_false : false_type {};

// Whether `out << value` finds an output operator. With std::ostream incomplete only the
// non-member operators are candidates, which is what a user-defined operator<< is.
template <typename T, typename = void>
struct has_output_operator : false_type {};
template <typename T>
struct has_output_operator<T, void_t<decltype(some_ostream() << lvalue_of<T>())>> : true_type {};

template <typename T, typename CharT, typename = void>
struct has_char_data : false_type {};
template <typename T, typename CharT>
struct has_char_data<T, CharT, void_t<decltype(lvalue_of<T>().data()), decltype(lvalue_of<T>().size())>>
    : bool_constant<is_same_v<remove_cv_t<remove_pointer_t<decltype(lvalue_of<T>().data())>>, CharT>> {};

// Whether a value_type, where T has one, is CharT: looked at first, so that data() is never asked of
// a container that hides it (std::vector<bool>).
template <typename T, typename CharT, typename = void>
struct may_hold_chars : true_type {};
template <typename T, typename CharT>
struct may_hold_chars<T, CharT, void_t<typename T::value_type>>
    : bool_constant<is_same_v<remove_cv_t<typename T::value_type>, CharT>> {};

// Whether T has data() pointing at CharT and size(), as std::string and std::string_view have.
template <typename T, typename CharT>
struct is_string_like : conditional_t<may_hold_chars<T, CharT>::value, has_char_data<T, CharT>, false_type> {
};

// Whether T is a range: begin() and end() members, as the standard containers and std::array have.
template <typename T, typename = void>
struct is_range : false_type {};
template <typename T>
struct is_range<T, void_t<decltype(lvalue_of<T>().begin() != lvalue_of<T>().end())>> : true_type {};

// The element type a range is printed by: its value_type where it has one (so that the proxies of
// std::vector<bool> print as bool), else what its iterator gives.
template <typename T, typename = void>
struct range_element {
    using type = remove_cv_t<remove_reference_t<decltype(*lvalue_of<T>().begin())>>;
};
template <typename T>
struct range_element<T, void_t<typename T::value_type>> {
    using type = typename T::value_type;
};

// Lets get<I>(t) name the standard library's get by argument-dependent lookup.
template <std::size_t>
void get() = delete;

// Whether T is a std::pair or std::tuple, told by its shape, since this header names nothing of
// <utility>: an instance of a template of types whose first and last elements get<I> gives, and
// without the index() of std::variant (an empty one: with the swap() of std::tuple<>).
template <typename T, std::size_t Last, typename = void>
struct has_elements : false_type {};
template <typename T, std::size_t Last>
struct has_elements<T, Last, void_t<decltype(get<0>(lvalue_of<T>())), decltype(get<Last>(lvalue_of<T>()))>>
    : true_type {};
template <typename T, typename = void>
struct has_index : false_type {};
template <typename T>
struct has_index<T, void_t<decltype(lvalue_of<T>().index())>> : true_type {};
template <typename T, typename = void>
struct has_swap : false_type {};
template <typename T>
struct has_swap<T, void_t<decltype(&T::swap)>> : true_type {};

template <typename T, std::size_t Size>
struct has_tuple_shape : bool_constant<has_elements<T, Size - 1>::value && !has_index<T>::value> {};
template <typename T>
struct has_tuple_shape<T, 0> : has_swap<T> {};

template <typename T>
struct tuple_shape {
    static constexpr bool value = false;
    static constexpr std::size_t size = 0;
};
template <template <typename...> class Template, typename... Elements>
struct tuple_shape<Template<Elements...>> {
    static constexpr bool value = has_tuple_shape<Template<Elements...>, sizeof...(Elements)>::value;
    static constexpr std::size_t size = sizeof...(Elements);
};

template <typename T, typename = void>
struct is_tuple_like : bool_constant<tuple_shape<T>::value && !is_range<T>::value> {};

// Whether T is optional-like: has_value() and operator*, as std::optional.
template <typename T, typename = void>
struct is_optional_like : false_type {};
template <typename T>
struct is_optional_like<T, void_t<decltype(bool(lvalue_of<T>().has_value())), decltype(*lvalue_of<T>())>>
    : true_type {};

// Whether T is a smart pointer: element_type and get() returning a pointer, as std::unique_ptr.
template <typename T, typename = void>
struct is_smart_pointer : false_type {};
template <typename T>
struct is_smart_pointer<T, void_t<typename T::element_type, decltype(lvalue_of<T>().get())>>
    : bool_constant<is_pointer_v<decltype(lvalue_of<T>().get())>> {};

template <typename T>
constexpr bool is_narrow_char_v =
    is_same_v<T, char> || is_same_v<T, signed char> || is_same_v<T, unsigned char>;

template <bool LogValue, typename T>
void print_element(std::ostream& out, T const& element);
template <bool LogValue, typename T>
void print_range(std::ostream& out, T const& range);
template <bool LogValue, typename T, std::size_t... I>
void print_tuple(std::ostream& out, T const& tuple, index_list<I...>);

// Prints one value: as a log value (LogValue, the readable forms of print_log_value) or as the
// standard output operator would (messages streamed by the test program).
template <bool LogValue, typename T>
void print_value(std::ostream& out, T const& value) {
    using U = remove_cv_t<T>;
    if constexpr (is_same_v<U, bool>) {
        print_bool(out, value);
    } else if constexpr (is_narrow_char_v<U>) {
        if constexpr (!LogValue)
            print_plain_char(out, static_cast<char>(value));
        else if constexpr (is_same_v<U, unsigned char>)
            print_log_value<unsigned char>()(out, value);
        else
            print_log_value<char>()(out, static_cast<char>(value));
    } else if constexpr (is_integral_v<U>) {
        if constexpr (is_signed_v<U>)
            print_signed(out, value);
        else
            print_unsigned(out, value);
    } else if constexpr (is_floating_point_v<U>) {
        if constexpr (LogValue)
            print_exact(out, value);
        else
            print_plain(out, value);
    } else if constexpr (is_same_v<U, decltype(nullptr)>) {
        print_text(out, "nullptr", 7);
    } else if constexpr (is_array_v<U>) {
        print_value<LogValue>(out, static_cast<remove_extent_t<U> const*>(value));
    } else if constexpr (is_pointer_v<U>) {
        using pointee = remove_cv_t<remove_pointer_t<U>>;
        if constexpr (is_narrow_char_v<pointee>)
            print_log_value<char const*>()(out, reinterpret_cast<char const*>(value));
        else if constexpr (is_same_v<pointee, wchar_t>)
            print_log_value<wchar_t const*>()(out, value);
        else if constexpr (is_function_v<pointee>)
            print_pointer(out, reinterpret_cast<void const*>(value));
        else
            print_pointer(out, const_cast<pointee const*>(value));
    } else if constexpr (is_string_like<U, char>::value) {
        print_text(out, value.data(), value.size());
    } else if constexpr (is_string_like<U, wchar_t>::value) {
        print_wide_text(out, value.data(), value.size());
    } else if constexpr (has_output_operator<U>::value) {
        out << value;
    } else if constexpr (is_enum_v<U>) {
        if constexpr (is_signed_v<underlying_type_t<U>>)
            print_signed(out, static_cast<long long>(value));
        else
            print_unsigned(out, static_cast<unsigned long long>(value));
    } else if constexpr (is_tuple_like<U>::value) {
        print_tuple<LogValue>(out, value, make_index_list<tuple_shape<U>::size>());
    } else if constexpr (is_optional_like<U>::value) {
        if (value.has_value())
            print_element<LogValue>(out, *value);
        else
            print_text(out, "nullopt", 7);
    } else if constexpr (is_smart_pointer<U>::value) {
        print_value<LogValue>(out, value.get());
    } else if constexpr (is_range<U>::value) {
        print_range<LogValue>(out, value);
    } else {
        print_unprintable(out, type_signature<U>());
    }
}

template <typename T>
void print_log_operand(std::ostream& out, void const* value);
template <typename T>
void print_plain_operand(std::ostream& out, void const* value);

// An element of a range, tuple or optional: a string quoted, so that an empty one or one of blanks
// shows; anything else printed as print_log_value prints it in a log value, so that a test
// program's own printers apply.
template <bool LogValue, typename T>
void print_element(std::ostream& out, T const& element) {
    using U = remove_cv_t<T>;
    if constexpr (is_string_like<U, char>::value) {
        print_quoted(out, element.data(), element.size());
    } else if constexpr (is_string_like<U, wchar_t>::value) {
        print_quoted_wide(out, element.data(), element.size());
    } else if constexpr (is_pointer_v<U>) {
        using pointee = remove_cv_t<remove_pointer_t<U>>;
        if constexpr (is_narrow_char_v<pointee>)
            print_quoted(out, reinterpret_cast<char const*>(element));
        else if constexpr (is_same_v<pointee, wchar_t>)
            print_quoted_wide(out, element);
        else
            print_kept(out, {&element, LogValue ? &print_log_operand<T> : &print_plain_operand<T>});
    } else {
        print_kept(out, {&element, LogValue ? &print_log_operand<T> : &print_plain_operand<T>});
    }
}

template <bool LogValue, typename T>
void print_range(std::ostream& out, T const& range) {
    using element = typename range_element<T>::type;
    std::size_t count = 0;
    print_text(out, "{", 1);
    for (auto it = range.begin(); it != range.end(); ++it, ++count) {
        if (count == printed_range_elements) {
            std::size_t left_out = 0;
            for (; it != range.end(); ++it)
                ++left_out;
            print_elided(out, left_out);
            return;
        }
        if (count > 0)
            print_text(out, ", ", 2);
        element const& e = *it;
        print_element<LogValue>(out, e);
    }
    print_text(out, "}", 1);
}

template <bool LogValue, typename T, std::size_t... I>
void print_tuple(std::ostream& out, T const& tuple, index_list<I...>) {
    print_text(out, "(", 1);
    ((print_text(out, ", ", I == 0 ? 0 : 2), print_element<LogValue>(out, get<I>(tuple))), ...);
    print_text(out, ")", 1);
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

template <typename T>
void print_element_operand(std::ostream& out, void const* value) {
    print_element<true>(out, *static_cast<T const*>(value));
}

// An element of a range as a check's entry shows it apart from its range (the mismatch of two
// ranges): quoted when it is a string, as inside the range.
template <typename T>
log_operand element_value_of(T const& value) {
    return {&value, &print_element_operand<T>};
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
