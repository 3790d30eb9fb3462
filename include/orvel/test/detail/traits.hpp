/*
 * Answers questions about types and transforms them at compile time, mostly by partial
 * specialisation. Traits that match a pattern such as T* strip const and volatile first where a
 * qualified type would otherwise slip past. Later traits are composed from earlier ones, as
 * decay_t and is_scalar_v are, so declarations must keep their order. Expressions are probed
 * through void_t together with functions that are declared but have no body, which therefore may
 * appear in unevaluated operands only.
 */
#ifndef ORVEL_TEST_DETAIL_TRAITS_HPP
#define ORVEL_TEST_DETAIL_TRAITS_HPP

// The few type traits the headers of a test program need, written with the compiler's built-ins,
// so that <orvel/test.hpp> pulls in neither <type_traits> nor <utility>: every standard header it
// includes is compiled again for every test file.

#include <cstddef>

namespace orvel {
namespace test_tools {
namespace tt_detail {

template <bool B>
struct bool_constant {
    static constexpr bool value = B;
};
using true_type = bool_constant<true>;
using false_type = bool_constant<false>;

// Gives void when all the arguments are valid types; an invalid one is a substitution failure,
// which drops the specialisation naming it and leaves the primary template.
template <typename...>
using void_t = void;

// The primary template has no member type, so enable_if_t with a false condition removes a
// candidate from overload resolution instead of stopping the compilation.
template <bool B, typename T = void>
struct enable_if {};
template <typename T>
struct enable_if<true, T> {
    using type = T;
};
template <bool B, typename T = void>
using enable_if_t = typename enable_if<B, T>::type;

template <bool B, typename T, typename F>
struct conditional {
    using type = T;
};
template <typename T, typename F>
struct conditional<false, T, F> {
    using type = F;
};
// Both T and F are formed before the choice is made, so the one not chosen must be a valid type
// too.
template <bool B, typename T, typename F>
using conditional_t = typename conditional<B, T, F>::type;

template <typename T, typename U>
constexpr bool is_same_v = __is_same(T, U);

template <typename T>
struct remove_cv {
    using type = T;
};
template <typename T>
struct remove_cv<T const> {
    using type = T;
};
template <typename T>
struct remove_cv<T volatile> {
    using type = T;
};
// Needed besides the two above: a const volatile type would match both equally well and be
// ambiguous.
template <typename T>
struct remove_cv<T const volatile> {
    using type = T;
};
template <typename T>
using remove_cv_t = typename remove_cv<T>::type;

template <typename T>
struct remove_reference {
    using type = T;
};
template <typename T>
struct remove_reference<T&> {
    using type = T;
};
template <typename T>
struct remove_reference<T&&> {
    using type = T;
};
template <typename T>
using remove_reference_t = typename remove_reference<T>::type;

// A pointer of any cv-qualification gives what it points at.
template <typename T>
struct remove_pointer {
    using type = T;
};
template <typename T>
struct remove_pointer<T*> {
    using type = T;
};
// Qualifiers of the pointer itself are stripped first, since remove_pointer matches a plain T*
// only. For int const* const that leaves int const*, which gives int const. When stripping finds
// no pointer, T comes back with its own qualifiers: int const stays int const.
template <typename T>
using remove_pointer_t =
    conditional_t<is_same_v<typename remove_pointer<remove_cv_t<T>>::type, remove_cv_t<T>>, T,
                  typename remove_pointer<remove_cv_t<T>>::type>;

template <typename T>
struct remove_extent {
    using type = T;
};
template <typename T>
struct remove_extent<T[]> {
    using type = T;
};
// Takes off the outermost dimension only: int[2][3] gives int[3].
template <typename T, std::size_t N>
struct remove_extent<T[N]> {
    using type = T;
};
template <typename T>
using remove_extent_t = typename remove_extent<T>::type;

template <typename T>
constexpr bool is_volatile_v = false;
template <typename T>
constexpr bool is_volatile_v<T volatile> = true;

template <typename T>
constexpr bool is_const_v = false;
template <typename T>
constexpr bool is_const_v<T const> = true;

template <typename T>
constexpr bool is_reference_v = false;
template <typename T>
constexpr bool is_reference_v<T&> = true;
template <typename T>
constexpr bool is_reference_v<T&&> = true;

template <typename T>
constexpr bool is_array_v = false;
template <typename T>
constexpr bool is_array_v<T[]> = true;
template <typename T, std::size_t N>
constexpr bool is_array_v<T[N]> = true;

template <typename T>
struct is_pointer_of : false_type {};
template <typename T>
struct is_pointer_of<T*> : true_type {};
template <typename T>
constexpr bool is_pointer_v = is_pointer_of<remove_cv_t<T>>::value;

template <typename T>
struct is_member_pointer_of : false_type {};
template <typename T, typename C>
struct is_member_pointer_of<T C::*> : true_type {};

// Only functions and references stay as they are when const is added.
template <typename T>
constexpr bool is_function_v = !is_const_v<T const> && !is_reference_v<T>;

template <typename T>
constexpr bool is_enum_v = __is_enum(T);
// The built-in __is_class is false for a union, hence the second test.
template <typename T>
constexpr bool is_class_v = __is_class(T) || __is_union(T);

template <typename T>
struct is_integral_of : false_type {};
#define ORVEL_TT_INTEGRAL(T)                                                                                 \
    template <>                                                                                              \
    struct is_integral_of<T> : true_type {};
// The list holds unqualified types, which is why is_integral_v strips qualifiers before the
// lookup. char, signed char and unsigned char are three distinct types, so each needs its own
// entry.
ORVEL_TT_INTEGRAL(bool)
ORVEL_TT_INTEGRAL(char)
ORVEL_TT_INTEGRAL(signed char)
ORVEL_TT_INTEGRAL(unsigned char)
ORVEL_TT_INTEGRAL(wchar_t)
ORVEL_TT_INTEGRAL(char16_t)
ORVEL_TT_INTEGRAL(char32_t)
#if defined(__cpp_char8_t)
ORVEL_TT_INTEGRAL(char8_t)
#endif
ORVEL_TT_INTEGRAL(short)
ORVEL_TT_INTEGRAL(unsigned short)
ORVEL_TT_INTEGRAL(int)
ORVEL_TT_INTEGRAL(unsigned int)
ORVEL_TT_INTEGRAL(long)
ORVEL_TT_INTEGRAL(unsigned long)
ORVEL_TT_INTEGRAL(long long)
ORVEL_TT_INTEGRAL(unsigned long long)
#undef ORVEL_TT_INTEGRAL
template <typename T>
constexpr bool is_integral_v = is_integral_of<remove_cv_t<T>>::value;

template <typename T>
constexpr bool is_floating_point_v = is_same_v<remove_cv_t<T>, float> || is_same_v<remove_cv_t<T>, double> ||
                                     is_same_v<remove_cv_t<T>, long double>;

template <typename T>
constexpr bool is_arithmetic_v = is_integral_v<T> || is_floating_point_v<T>;

template <typename T>
constexpr bool is_scalar_v =
    is_arithmetic_v<T> || is_enum_v<T> || is_pointer_v<T> || is_member_pointer_of<remove_cv_t<T>>::value ||
    is_same_v<remove_cv_t<T>, decltype(nullptr)>;

// Whether an arithmetic type is signed.
template <typename T, bool = is_arithmetic_v<T>>
constexpr bool is_signed_v = false;
// Chosen only for arithmetic types, so T(-1) is never formed for a class. For unsigned int, T(-1)
// wraps to the largest value and the comparison is false; for int it is -1 < 0, true.
template <typename T>
constexpr bool is_signed_v<T, true> = T(-1) < T(0);

// T must be an enumeration; print_value asks only after is_enum_v has held.
template <typename T>
using underlying_type_t = __underlying_type(T);

// The type a value of T becomes when passed by value: an array or function as a pointer, others
// without const and volatile.
template <typename T, typename U = remove_reference_t<T>>
using decay_t =
    conditional_t<is_array_v<U>, remove_extent_t<U>*, conditional_t<is_function_v<U>, U*, remove_cv_t<U>>>;

template <typename T>
T&& declval_of() noexcept;

// Taking To by value makes the call an implicit conversion, so an explicit constructor of To does
// not count.
template <typename To>
void convert_to(To) noexcept;

// Whether a value of From converts implicitly to To.
template <typename From, typename To, typename = void>
struct is_convertible : false_type {};
template <typename From, typename To>
struct is_convertible<From, To, void_t<decltype(convert_to<To>(declval_of<From>()))>> : true_type {};

template <typename T>
constexpr bool is_default_constructible_v = __is_constructible(T);

// Also true for a private or ambiguous base, and when both name the same class.
template <typename Base, typename Derived>
constexpr bool is_base_of_v = __is_base_of(Base, Derived);

// The indices 0 to N - 1, for unpacking a tuple's elements.
template <std::size_t... I>
struct index_list {};
#if defined(__clang__)
// __make_integer_seq passes the element type ahead of the indices; this adapter drops it, so that
// make_index_list<3> is index_list<0, 1, 2> with either compiler's built-in.
template <typename T, T... I>
struct index_list_of {
    using type = index_list<I...>;
};
template <std::size_t N>
using make_index_list = typename __make_integer_seq<index_list_of, std::size_t, N>::type;
#else
template <std::size_t N>
using make_index_list = index_list<__integer_pack(N)...>;
#endif

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
