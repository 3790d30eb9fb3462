#ifndef ORVEL_TEST_DETAIL_COMPARISONS_HPP
#define ORVEL_TEST_DETAIL_COMPARISONS_HPP

// How the assertion tools compare operands: with their own operators, except for C strings (by
// content) and integers of mixed signedness (by value).

#include <orvel/test/detail/traits.hpp>

namespace orvel {
namespace test_tools {
namespace tt_detail {

template <typename T>
constexpr bool is_c_string_v = is_same_v<decay_t<T>, char const*> || is_same_v<decay_t<T>, char*>;
template <typename T>
constexpr bool is_wide_c_string_v = is_same_v<decay_t<T>, wchar_t const*> || is_same_v<decay_t<T>, wchar_t*>;
template <typename L, typename R>
constexpr bool are_integers_v =
    is_integral_v<L>&& is_integral_v<R> && !is_same_v<L, bool> && !is_same_v<R, bool>;

// C strings ordered by content, a null pointer before every string.
int compare_c_strings(char const* lhs, char const* rhs);
int compare_c_strings(wchar_t const* lhs, wchar_t const* rhs);

// Integers compared by value, whatever their types' signedness.
template <typename L, typename R>
constexpr bool integer_less(L left, R right) {
    using ull = unsigned long long;
    if constexpr (is_signed_v<L> && is_signed_v<R>)
        return static_cast<long long>(left) < static_cast<long long>(right);
    else if constexpr (is_signed_v<L>)
        return left < 0 || static_cast<ull>(left) < static_cast<ull>(right);
    else if constexpr (is_signed_v<R>)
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

enum comparison { cmp_ne, cmp_lt, cmp_le, cmp_gt, cmp_ge, cmp_eq };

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

// Whether two values are close within a tolerance in percent, relative to each of them.
bool is_close(long double left, long double right, long double tolerance_percent);
bool is_small(long double value, long double tolerance);

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
