#ifndef ORVEL_TEST_DETAIL_MATCHER_CHECKS_HPP
#define ORVEL_TEST_DETAIL_MATCHER_CHECKS_HPP

// How ORVEL_CHECK_THAT uses a matcher: what a matcher offers (describe, explain) as the check asks
// for it, the check itself, and the matchers as the checks of a thrown exception's text. Part of
// <orvel/test/matchers.hpp>.

#include <orvel/test/test_tools.hpp>

#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <type_traits>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// Whether M describes itself as the matchers of this header do.
template <typename M, typename = void>
struct has_describe : std::false_type {};
template <typename M>
struct has_describe<M, std::void_t<decltype(lvalue_of<M>().describe(some_ostream()))>> : std::true_type {};

template <typename M, typename V, typename = void>
struct has_explain : std::false_type {};
template <typename M, typename V>
struct has_explain<M, V, std::void_t<decltype(lvalue_of<M>().explain(lvalue_of<V>(), some_ostream()))>>
    : std::true_type {};

// How a check uses a matcher M on a value V: this header's protocol here; <orvel/test/gmock.hpp>
// adds the matchers of GoogleMock.
template <typename M, typename V, typename = void>
struct matcher_traits {
    static_assert(dependent_false<M>::value,
                  "ORVEL_CHECK_THAT takes a matcher: a type with match(value) and describe(std::ostream&) "
                  "(a GoogleMock matcher needs <orvel/test/gmock.hpp>)");
};
template <typename M, typename V>
struct matcher_traits<M, V, std::enable_if_t<has_describe<M>::value>> {
    static bool match(M const& m, V const& value) { return m.match(value); }
    static void describe(M const& m, std::ostream& out) { m.describe(out); }
    static constexpr bool explains = has_explain<M, V>::value;
    static void explain(M const& m, V const& value, std::ostream& out) {
        if constexpr (explains)
            m.explain(value, out);
    }
};

template <typename M, typename V>
struct matcher_and_value {
    M const& matcher;
    V const& value;
};

template <typename M, typename V>
void print_description(std::ostream& out, void const* pair) {
    auto const& p = *static_cast<matcher_and_value<M, V> const*>(pair);
    matcher_traits<M, V>::describe(p.matcher, out);
}

template <typename M, typename V>
void print_explanation(std::ostream& out, void const* pair) {
    auto const& p = *static_cast<matcher_and_value<M, V> const*>(pair);
    matcher_traits<M, V>::explain(p.matcher, p.value, out);
}

template <typename M, typename V>
[[gnu::cold, gnu::noinline]] pending_entry* report_that_of(bool passed, check_site const& site,
                                                           char const* expression, V const& value,
                                                           M const& matcher) {
    matcher_and_value<M, V> const pair{matcher, value};
    log_operand const explanation = matcher_traits<M, V>::explains
                                        ? log_operand{&pair, &print_explanation<M, V>}
                                        : log_operand{nullptr, nullptr};
    return report_that(passed, site, expression, {&pair, &print_description<M, V>}, element_value_of(value),
                       explanation);
}

template <typename V, typename M>
inline pending_entry* check_that(check_site const& site, V const& value, M const& matcher,
                                 char const* expression) {
    bool const passed = matcher_traits<M, V>::match(matcher, value);
    if (passed && pass_fast(site))
        return nullptr;
    return report_that_of<M, V>(passed, site, expression, value, matcher);
}

// The text of a thrown exception, for ORVEL_CHECK_THROWS_WITH with a matcher.
template <typename M>
bool thrown_text_matches(M const& matcher, unit_test::const_string text) {
    return matcher_traits<M, std::string_view>::match(matcher, std::string_view(text.begin(), text.size()));
}
template <typename M>
void describe_thrown_text_matcher(std::ostream& out, M const& matcher) {
    matcher_traits<M, std::string_view>::describe(matcher, out);
}

// Regular expressions and distances in units in the last place, out of line: <regex> is more than
// a matcher's user should compile.
bool regex_matches(std::string_view pattern, std::string_view text);
unsigned long long ulp_distance(double a, double b);
unsigned long long ulp_distance(float a, float b);

template <typename T>
constexpr bool is_text_v = std::is_convertible_v<T const&, char const*> || is_string_like<T, char>::value;

template <typename T>
std::string_view text_view(T const& text) {
    if constexpr (std::is_convertible_v<T const&, char const*>) {
        char const* const p = text;
        return p ? std::string_view(p) : std::string_view();
    } else {
        return std::string_view(text.data(), text.size());
    }
}

// An element checked by a value (equal to it) or by a matcher.
template <typename E, typename V>
bool element_matches(E const& expected, V const& value) {
    if constexpr (has_describe<E>::value)
        return expected.match(value);
    else
        return values_equal(value, expected);
}

template <typename E>
void describe_element(std::ostream& out, E const& expected) {
    if constexpr (has_describe<E>::value)
        expected.describe(out);
    else
        print_element<true>(out, expected);
}

template <typename R>
std::size_t size_of_range(R const& range) {
    std::size_t count = 0;
    for (auto it = range.begin(); it != range.end(); ++it)
        ++count;
    return count;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
