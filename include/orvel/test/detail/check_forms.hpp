#ifndef ORVEL_TEST_DETAIL_CHECK_FORMS_HPP
#define ORVEL_TEST_DETAIL_CHECK_FORMS_HPP

// The checks the assertion macros expand to: each decides its outcome inline, takes the fast path
// when it passed, and otherwise hands its operands to a report function that writes the entry.
// Part of <orvel/test/test_tools.hpp>.

#include <orvel/test/detail/check_message.hpp>
#include <orvel/test/detail/comparisons.hpp>
#include <orvel/test/detail/decomposition.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/value_printing.hpp>
#include <orvel/test/predicate_result.hpp>

#include <cstddef>
#include <iosfwd>

namespace orvel {
namespace test_tools {
namespace tt_detail {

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

// The reports of checks that failed or could not take the fast path: they compose the texts of
// an entry and hand them to the entry writer.
pending_entry* report_condition(predicate_result const& outcome, check_site const& site,
                                char const* expression);
void report_message(predicate_result const& outcome, check_site const& site, check_type form,
                    message_builder& message);
pending_entry* report_message_pending(predicate_result const& outcome, check_site const& site,
                                      check_type form, message_builder& message);
// For a log message the log would not write: its effects on the log, and true; else false.
bool log_message_unwritten(check_site const& site);
// difference, when it has a printer: what differs between two ranges, printed as the entry's message
// when it prints anything.
pending_entry* report_equal(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, log_operand left, log_operand right,
                            log_operand difference = {nullptr, nullptr});
// A decomposed condition: worded as the matching ORVEL_CHECK_EQUAL or ORVEL_CHECK_NE... would be.
pending_entry* report_decomposed(bool holds, check_site const& site, comparison c, char const* expression,
                                 log_operand left, log_operand right, log_operand difference);
pending_entry* report_compare(bool holds, check_site const& site, comparison c, char const* description,
                              log_operand left, log_operand right);
pending_entry* report_close(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, char const* tolerance_expression, log_operand left,
                            log_operand right, log_operand tolerance);
pending_entry* report_small(bool holds, check_site const& site, char const* expression,
                            char const* tolerance_expression, log_operand value, log_operand tolerance);
pending_entry* report_bitwise(check_site const& site, char const* left_expression,
                              char const* right_expression, unsigned long long left, unsigned long long right,
                              unsigned int width);

// texts: the predicate and its arguments as written, separated by commas.
pending_entry* report_predicate(predicate_result const& outcome, check_site const& site, char const* texts,
                                std::size_t count, log_operand const* values);

// "Mismatch at position N: x != y".
void print_difference(std::ostream& out, std::size_t position, log_operand left, log_operand right);

// Appends the description of one mismatch of two collections to message; should a printer throw,
// the failure of the check at site is reported first.
void collection_mismatch(message_builder& message, check_site const& site, std::size_t position,
                         log_operand left, log_operand right);
void collection_size_mismatch(message_builder& message, std::size_t left_size, std::size_t right_size);
pending_entry* report_collections(bool holds, check_site const& site, char const* left_begin,
                                  char const* left_end, char const* right_begin, char const* right_end,
                                  message_builder& message);

// A check worded as a message check, its description printed by description ("f() does not die").
pending_entry* report_described(bool holds, check_site const& site, log_operand description);

// A value checked by a matcher: "check EXPRESSION that DESCRIPTION failed [VALUE]", then ". " and
// the explanation when it prints anything.
pending_entry* report_that(bool holds, check_site const& site, char const* expression,
                           log_operand description, log_operand value, log_operand explanation);

template <typename P>
inline pending_entry* check_condition(check_site const& site, P const& condition, char const* expression) {
    if (holds(condition) && pass_fast(site))
        return nullptr;
    return report_condition(outcome_of(condition), site, expression);
}

template <typename P>
bool check_passes_fast(check_site const& site, P const& condition) {
    return holds(condition) && pass_fast(site);
}

template <typename P>
pending_entry* report_message_check(check_site const& site, P const& condition, message_builder& message) {
    return report_message_pending(outcome_of(condition), site, ct_message_check, message);
}

// Each report_..._of below, the report of a check that failed or could not take the fast path, is
// kept out of line and cold: a check then compiles to its passing path and one call, and a check
// repeated in a loop keeps its values in registers instead of those of the report's arguments.

// An operand as the report of a failed check takes it: a scalar by value, so that a check never
// takes the address of the test program's variable and the optimiser may keep it in a register.
template <typename T>
using reported_t = conditional_t<is_scalar_v<T> && !is_volatile_v<T>, T, T const&>;

// Two ranges whose first differing position is worth showing: neither is a string.
template <typename L, typename R>
constexpr bool are_plain_ranges_v = is_range<L>::value&& is_range<R>::value &&
                                    !is_string_like<L, char>::value && !is_string_like<R, char>::value &&
                                    !is_string_like<L, wchar_t>::value && !is_string_like<R, wchar_t>::value;

template <typename L, typename R>
struct operand_pair {
    L const& left;
    R const& right;
};

// "Mismatch at position N: x != y" for two ranges of one length that differ; nothing otherwise.
template <typename L, typename R>
void print_first_difference(std::ostream& out, void const* operands) {
    auto const& pair = *static_cast<operand_pair<L, R> const*>(operands);
    auto left = pair.left.begin();
    auto right = pair.right.begin();
    auto left_difference = left;
    auto right_difference = right;
    std::size_t position = 0;
    std::size_t difference = 0;
    bool found = false;
    for (; left != pair.left.end() && right != pair.right.end(); ++left, ++right, ++position) {
        if (!found && !values_equal(*left, *right)) {
            found = true;
            difference = position;
            left_difference = left;
            right_difference = right;
        }
    }
    if (found && left == pair.left.end() && right == pair.right.end()) {
        typename range_element<L>::type const& l = *left_difference;
        typename range_element<R>::type const& r = *right_difference;
        print_difference(out, difference, element_value_of(l), element_value_of(r));
    }
}

template <typename L, typename R>
log_operand difference_of(operand_pair<L, R> const& operands) {
    if constexpr (are_plain_ranges_v<L, R>)
        return {&operands, &print_first_difference<L, R>};
    else
        return {nullptr, nullptr};
}

template <typename L, typename R>
[[gnu::cold, gnu::noinline]] pending_entry*
report_equal_of(bool passed, check_site const& site, char const* left_expression,
                char const* right_expression, reported_t<L> left, reported_t<R> right) {
    operand_pair<L, R> const operands{left, right};
    return report_equal(passed, site, left_expression, right_expression, log_value_of<L>(left),
                        log_value_of<R>(right), difference_of(operands));
}

template <typename L, typename R>
inline pending_entry* check_equal(check_site const& site, L const& left, R const& right,
                                  char const* left_expression, char const* right_expression) {
    bool const passed = values_equal(left, right);
    if (passed && pass_fast(site))
        return nullptr;
    return report_equal_of<L, R>(passed, site, left_expression, right_expression, left, right);
}

template <comparison C, typename L, typename R>
[[gnu::cold, gnu::noinline]] pending_entry* report_compare_of(bool passed, check_site const& site,
                                                              char const* description, reported_t<L> left,
                                                              reported_t<R> right) {
    return report_compare(passed, site, C, description, log_value_of<L>(left), log_value_of<R>(right));
}

template <comparison C, typename L, typename R>
inline pending_entry* check_compare(check_site const& site, L const& left, R const& right,
                                    char const* description) {
    bool const passed = values_compare<C>(left, right);
    if (passed && pass_fast(site))
        return nullptr;
    return report_compare_of<C, L, R>(passed, site, description, left, right);
}

template <typename L, typename R, typename T>
[[gnu::cold, gnu::noinline]] pending_entry*
report_close_of(bool passed, check_site const& site, char const* left_expression,
                char const* right_expression, char const* tolerance_expression, reported_t<L> left,
                reported_t<R> right, reported_t<T> tolerance) {
    return report_close(passed, site, left_expression, right_expression, tolerance_expression,
                        log_value_of<L>(left), log_value_of<R>(right), log_value_of<T>(tolerance));
}

template <typename L, typename R, typename T>
inline pending_entry* check_close(check_site const& site, L const& left, R const& right, T const& tolerance,
                                  char const* left_expression, char const* right_expression,
                                  char const* tolerance_expression) {
    static_assert(is_arithmetic_v<L> && is_arithmetic_v<R> && is_arithmetic_v<T>,
                  "ORVEL_CHECK_CLOSE compares arithmetic values with an arithmetic tolerance");
    bool const passed = is_close(static_cast<long double>(left), static_cast<long double>(right),
                                 static_cast<long double>(tolerance));
    if (passed && pass_fast(site))
        return nullptr;
    return report_close_of<L, R, T>(passed, site, left_expression, right_expression, tolerance_expression,
                                    left, right, tolerance);
}

template <typename V, typename T>
[[gnu::cold, gnu::noinline]] pending_entry*
report_small_of(bool passed, check_site const& site, char const* expression, char const* tolerance_expression,
                reported_t<V> value, reported_t<T> tolerance) {
    return report_small(passed, site, expression, tolerance_expression, log_value_of<V>(value),
                        log_value_of<T>(tolerance));
}

template <typename V, typename T>
inline pending_entry* check_small(check_site const& site, V const& value, T const& tolerance,
                                  char const* expression, char const* tolerance_expression) {
    static_assert(is_arithmetic_v<V> && is_arithmetic_v<T>,
                  "ORVEL_CHECK_SMALL checks an arithmetic value with an arithmetic tolerance");
    bool const passed = is_small(static_cast<long double>(value), static_cast<long double>(tolerance));
    if (passed && pass_fast(site))
        return nullptr;
    return report_small_of<V, T>(passed, site, expression, tolerance_expression, value, tolerance);
}

template <typename L, typename R>
inline pending_entry* check_bitwise(check_site const& site, L const& left, R const& right,
                                    char const* left_expression, char const* right_expression) {
    static_assert((is_integral_v<L> || is_enum_v<L>)&&(is_integral_v<R> || is_enum_v<R>)&&sizeof(L) <=
                          sizeof(unsigned long long) &&
                      sizeof(R) <= sizeof(unsigned long long),
                  "ORVEL_CHECK_BITWISE_EQUAL compares integers of at most 64 bits");
    constexpr unsigned int width = 8 * (sizeof(L) > sizeof(R) ? sizeof(L) : sizeof(R));
    constexpr unsigned long long mask = width >= 64 ? ~0ull : (1ull << (width % 64)) - 1;
    auto const left_bits = static_cast<unsigned long long>(left);
    auto const right_bits = static_cast<unsigned long long>(right);
    if (((left_bits ^ right_bits) & mask) == 0 && pass_fast(site))
        return nullptr;
    return report_bitwise(site, left_expression, right_expression, left_bits, right_bits, width);
}

template <typename P, typename... A>
inline pending_entry* check_predicate(check_site const& site, char const* texts, P&& predicate,
                                      A&&... arguments) {
    static_assert(sizeof...(A) <= 5, "ORVEL_CHECK_PREDICATE takes at most five arguments");
    auto const& result = predicate(arguments...);
    if (holds(result) && pass_fast(site))
        return nullptr;
    log_operand const values[sizeof...(A) + 1] = {log_value_of(arguments)..., log_operand{nullptr, nullptr}};
    return report_predicate(outcome_of(result), site, texts, sizeof...(A), values);
}

template <typename I1, typename I2>
inline pending_entry* check_collections(check_site const& site, I1 left, I1 left_end, I2 right, I2 right_end,
                                        char const* left_begin_expression, char const* left_end_expression,
                                        char const* right_begin_expression,
                                        char const* right_end_expression) {
    message_builder mismatches;
    bool passed = true;
    std::size_t position = 0;
    for (; left != left_end && right != right_end; ++left, ++right, ++position) {
        if (!values_equal(*left, *right)) {
            passed = false;
            collection_mismatch(mismatches, site, position, element_value_of(*left),
                                element_value_of(*right));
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
    if (passed && pass_fast(site))
        return nullptr;
    return report_collections(passed, site, left_begin_expression, left_end_expression,
                              right_begin_expression, right_end_expression, mismatches);
}

// Whether a value prints as itself, not as the placeholder of a type without an output operator.
template <typename T>
constexpr bool is_printable_v =
    !is_class_v<T> || is_string_like<T, char>::value || is_string_like<T, wchar_t>::value ||
    has_output_operator<T>::value || is_tuple_like<T>::value || is_optional_like<T>::value ||
    is_smart_pointer<T>::value || is_range<T>::value;

template <comparison C, typename L, typename R>
[[gnu::cold, gnu::noinline]] pending_entry* report_decomposed_of(bool passed, check_site const& site,
                                                                 char const* expression, L const& left,
                                                                 R const& right) {
    operand_pair<L, R> const operands{left, right};
    return report_decomposed(passed, site, C, expression, log_value_of<L>(left), log_value_of<R>(right),
                             C == cmp_eq ? difference_of(operands) : log_operand{nullptr, nullptr});
}

// A condition that is not a comparison of two printable operands is checked as it is.
template <typename P>
inline pending_entry* check_decomposed(check_site const& site, P const& condition, char const* expression) {
    return check_condition(site, condition, expression);
}

template <typename L>
inline pending_entry* check_decomposed(check_site const& site, decomposed_operand<L> const& condition,
                                       char const* expression) {
    return check_condition(site, condition.value, expression);
}

template <comparison C, typename L, typename R>
inline pending_entry* check_decomposed(check_site const& site,
                                       decomposed_comparison<C, L, R> const& condition,
                                       char const* expression) {
    auto const& result = apply_comparison<C>(condition.left, condition.right);
    using result_type = remove_cv_t<remove_reference_t<decltype(result)>>;
    if constexpr (is_same_v<result_type, predicate_result> || !is_printable_v<L> || !is_printable_v<R>) {
        return check_condition(site, result, expression);
    } else {
        bool const passed = holds(result);
        if (passed && pass_fast(site))
            return nullptr;
        return report_decomposed_of<C, L, R>(passed, site, expression, condition.left, condition.right);
    }
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
