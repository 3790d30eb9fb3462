#ifndef ORVEL_TEST_DETAIL_DECOMPOSITION_HPP
#define ORVEL_TEST_DETAIL_DECOMPOSITION_HPP

// The condition of ORVEL_CHECK taken apart, when ORVEL_TEST_DECOMPOSE is defined:
// `decomposer() <= a == b` captures the left operand (<= binds tighter than the comparisons and
// looser than arithmetic and shifts), and the comparison that follows captures the right one, so
// that a failure can show both values. Every operand is evaluated once, where the condition is
// written; only references are kept, valid for the full expression of the check.
//
// Anything else falls back to the condition's plain value: a condition without a comparison, a
// parenthesised one, and && and || (the captured parts convert to bool, so the built-in operators
// apply and keep their short-circuit; such a condition shows no values). Chained comparisons
// (a < b < c) are refused at compile time.

#include <orvel/test/detail/comparisons.hpp>
#include <orvel/test/detail/value_printing.hpp>

namespace orvel {
namespace test_tools {
namespace tt_detail {

struct decomposer {};

// The left operand of a comparison, or the whole condition when no comparison follows.
template <typename L>
struct decomposed_operand {
    L const& value;

    explicit operator bool() const { return static_cast<bool>(value); }
};

template <typename L>
decomposed_operand<L> operator<=(decomposer, L const& left) {
    return {left};
}

// Comparisons of floating-point values and of integers of mixed signedness are what the test
// program wrote; the warnings belong to its own expression.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif

template <comparison C, typename L, typename R>
decltype(auto) apply_comparison(L const& left, R const& right) {
    if constexpr (C == cmp_eq)
        return left == right;
    else if constexpr (C == cmp_ne)
        return left != right;
    else if constexpr (C == cmp_lt)
        return left < right;
    else if constexpr (C == cmp_le)
        return left <= right;
    else if constexpr (C == cmp_gt)
        return left > right;
    else
        return left >= right;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A comparison of two captured operands, evaluated by the check that receives it.
template <comparison C, typename L, typename R>
struct decomposed_comparison {
    L const& left;
    R const& right;

    explicit operator bool() const { return static_cast<bool>(apply_comparison<C>(left, right)); }
};

#define ORVEL_TT_DECOMPOSED_COMPARISON(OP, C)                                                                \
    template <typename L, typename R>                                                                        \
    decomposed_comparison<C, L, R> operator OP(decomposed_operand<L> const& left, R const& right) {          \
        return {left.value, right};                                                                          \
    }                                                                                                        \
    template <comparison C2, typename L, typename R, typename T>                                             \
    void operator OP(decomposed_comparison<C2, L, R> const&, T const&) {                                     \
        static_assert(                                                                                       \
            dependent_false<T>::value,                                                                       \
            "a check takes one comparison: parenthesise a chained one, as in ORVEL_CHECK((a < b) == "        \
            "c)");                                                                                           \
    }

ORVEL_TT_DECOMPOSED_COMPARISON(==, cmp_eq)
ORVEL_TT_DECOMPOSED_COMPARISON(!=, cmp_ne)
ORVEL_TT_DECOMPOSED_COMPARISON(<, cmp_lt)
ORVEL_TT_DECOMPOSED_COMPARISON(<=, cmp_le)
ORVEL_TT_DECOMPOSED_COMPARISON(>, cmp_gt)
ORVEL_TT_DECOMPOSED_COMPARISON(>=, cmp_ge)

#undef ORVEL_TT_DECOMPOSED_COMPARISON

// The bitwise operators bind looser than <=, so they meet a captured operand: they give the plain
// result, which is checked without decomposition.
template <typename L, typename R>
auto operator&(decomposed_operand<L> const& left, R const& right) -> decltype(left.value & right) {
    return left.value & right;
}
template <typename L, typename R>
auto operator|(decomposed_operand<L> const& left, R const& right) -> decltype(left.value | right) {
    return left.value | right;
}
template <typename L, typename R>
auto operator^(decomposed_operand<L> const& left, R const& right) -> decltype(left.value ^ right) {
    return left.value ^ right;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
