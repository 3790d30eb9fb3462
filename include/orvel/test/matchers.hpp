#include <orvel/test/detail/decompose_guard.hpp>

#ifndef ORVEL_TEST_MATCHERS_HPP
#define ORVEL_TEST_MATCHERS_HPP

// Matchers: ORVEL_WARN_THAT, ORVEL_CHECK_THAT and ORVEL_REQUIRE_THAT(value, matcher) check a value
// with a matcher that describes itself in the failure:
//
//     ORVEL_CHECK_THAT(name, starts_with("row"));     // check name that starts with "row" failed ["col 1"]
//     ORVEL_CHECK_THAT(v, size_is(3));                // check v that has size 3 failed [{1, 2}]
//
// The built-in matchers are in orvel::matchers. A matcher of one's own is any type with
//
//     bool match(V const& value) const;        // for the values it takes (a template, if it likes)
//     void describe(std::ostream& out) const;  // a phrase after "that": "is even"
//
// and, when it can say why a value failed, void explain(V const& value, std::ostream& out) const.

#include <orvel/test/detail/matcher_checks.hpp>
#include <orvel/test/test_tools.hpp>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace matching {

enum class text_test { equals, contains, starts_with, ends_with, matches };

// Holds the text it was given: a view of a literal or C string (which outlives the check that
// names it), a copy of a std::string.
template <text_test Test, typename Holder>
class text_matcher {
public:
    explicit text_matcher(Holder text) : text_(std::move(text)) {}

    template <typename V, std::enable_if_t<is_text_v<V>, int> = 0>
    bool match(V const& value) const {
        std::string_view const v = text_view(value);
        std::string_view const t(text_.data(), text_.size());
        switch (Test) {
        case text_test::equals:
            return v == t;
        case text_test::contains:
            return v.find(t) != std::string_view::npos;
        case text_test::starts_with:
            return v.substr(0, t.size()) == t;
        case text_test::ends_with:
            return v.size() >= t.size() && v.substr(v.size() - t.size()) == t;
        case text_test::matches:
            return regex_matches(t, v);
        }
        return false;
    }

    void describe(std::ostream& out) const {
        static constexpr char const* phrases[] = {"equals ", "contains ", "starts with ", "ends with ",
                                                  "matches the regular expression "};
        char const* const phrase = phrases[static_cast<int>(Test)];
        print_text(out, phrase, std::char_traits<char>::length(phrase));
        print_quoted(out, text_.data(), text_.size());
    }

private:
    Holder text_;
};

// Makes the matchers of one test: a C string is held by its pointer, a std::string by a copy.
template <text_test Test>
struct text_matcher_maker {
    text_matcher<Test, std::string_view> operator()(char const* text) const {
        return text_matcher<Test, std::string_view>(text ? std::string_view(text) : std::string_view());
    }
    text_matcher<Test, std::string> operator()(std::string text) const {
        return text_matcher<Test, std::string>(std::move(text));
    }
};

// contains(x): a text inside a text, or an element (a value or a matcher) of a range.
template <typename E>
class contains_matcher {
public:
    explicit contains_matcher(E expected) : expected_(std::move(expected)) {}

    template <typename V>
    bool match(V const& value) const {
        if constexpr (is_text_v<V> && is_text_v<E>) {
            return text_view(value).find(text_view(expected_)) != std::string_view::npos;
        } else {
            for (auto const& element : value)
                if (element_matches(expected_, element))
                    return true;
            return false;
        }
    }

    void describe(std::ostream& out) const {
        print_text(out, "contains ", 9);
        if (has_describe<E>::value)
            print_text(out, "an element that ", 16);
        describe_element(out, expected_);
    }

private:
    E expected_;
};

enum class number_test { absolute, relative, ulps };

template <number_test Test>
class number_matcher {
public:
    number_matcher(double target, double margin) : target_(target), margin_(margin) {}

    template <typename V, std::enable_if_t<std::is_arithmetic_v<V>, int> = 0>
    bool match(V const& value) const {
        long double const v = value;
        long double const t = target_;
        long double const difference = v > t ? v - t : t - v;
        switch (Test) {
        case number_test::absolute:
            return difference <= margin_;
        case number_test::relative: {
            long double const scale =
                (v < 0 ? -v : v) > (t < 0 ? -t : t) ? (v < 0 ? -v : v) : (t < 0 ? -t : t);
            return difference <= margin_ * scale;
        }
        case number_test::ulps:
            if constexpr (std::is_same_v<V, float>)
                return ulp_distance(value, static_cast<float>(target_)) <=
                       static_cast<unsigned long long>(margin_);
            else
                return ulp_distance(static_cast<double>(value), target_) <=
                       static_cast<unsigned long long>(margin_);
        }
        return false;
    }

    void describe(std::ostream& out) const {
        print_text(out, "is within ", 10);
        if (Test == number_test::relative)
            print_text(out, "a relative ", 11);
        if (Test == number_test::ulps)
            print_unsigned(out, static_cast<unsigned long long>(margin_));
        else
            print_exact(out, margin_);
        if (Test == number_test::ulps)
            print_text(out, margin_ == 1 ? " ULP" : " ULPs", margin_ == 1 ? 4 : 5);
        print_text(out, " of ", 4);
        print_exact(out, target_);
    }

private:
    double target_;
    double margin_;
};

class empty_matcher {
public:
    template <typename V>
    bool match(V const& value) const {
        return value.begin() == value.end();
    }
    void describe(std::ostream& out) const { print_text(out, "is empty", 8); }
};

class size_matcher {
public:
    explicit size_matcher(std::size_t size) : size_(size) {}

    template <typename V>
    bool match(V const& value) const {
        return size_of_range(value) == size_;
    }
    void describe(std::ostream& out) const {
        print_text(out, "has size ", 9);
        print_unsigned(out, size_);
    }

private:
    std::size_t size_;
};

// The elements, in order (Ordered) or in any order, each equal to a value or matched by a matcher.
template <bool Ordered, typename... E>
class elements_matcher {
public:
    explicit elements_matcher(E... expected) : expected_(std::move(expected)...) {}

    template <typename V>
    bool match(V const& value) const {
        if (size_of_range(value) != sizeof...(E))
            return false;
        if constexpr (Ordered) {
            auto it = value.begin();
            return std::apply([&](auto const&... e) { return (element_matches(e, *it++) && ...); },
                              expected_);
        } else {
            // Each expected element takes the first element not yet taken that it matches; with
            // matchers that overlap, an order that would match may be missed.
            bool taken[sizeof...(E) + 1] = {};
            return std::apply([&](auto const&... e) { return (take_one(e, value, taken) && ...); },
                              expected_);
        }
    }

    void describe(std::ostream& out) const {
        print_text(out, "has elements {", 14);
        std::size_t index = 0;
        std::apply(
            [&](auto const&... e) {
                ((print_text(out, ", ", index++ == 0 ? 0 : 2), describe_element(out, e)), ...);
            },
            expected_);
        print_text(out, "}", 1);
        if (!Ordered)
            print_text(out, " in any order", 13);
    }

private:
    template <typename X, typename V>
    static bool take_one(X const& expected, V const& value, bool* taken) {
        std::size_t index = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++index) {
            if (!taken[index] && element_matches(expected, *it)) {
                taken[index] = true;
                return true;
            }
        }
        return false;
    }

    std::tuple<E...> expected_;
};

template <typename M>
class each_matcher {
public:
    explicit each_matcher(M inner) : inner_(std::move(inner)) {}

    template <typename V>
    bool match(V const& value) const {
        for (auto const& element : value)
            if (!element_matches(inner_, element))
                return false;
        return true;
    }
    void describe(std::ostream& out) const {
        print_text(out, "has every element that ", 23);
        describe_element(out, inner_);
    }

private:
    M inner_;
};

template <bool All, typename... M>
class combined_matcher {
public:
    explicit combined_matcher(M... inner) : inner_(std::move(inner)...) {}

    template <typename V>
    bool match(V const& value) const {
        return std::apply(
            [&](auto const&... m) {
                if constexpr (All)
                    return (m.match(value) && ...);
                else
                    return (m.match(value) || ...);
            },
            inner_);
    }
    void describe(std::ostream& out) const {
        std::size_t index = 0;
        print_text(out, "(", 1);
        std::apply(
            [&](auto const&... m) {
                ((print_text(out, All ? " and " : " or ", index++ == 0 ? 0 : (All ? 5 : 4)), m.describe(out)),
                 ...);
            },
            inner_);
        print_text(out, ")", 1);
    }

private:
    std::tuple<M...> inner_;
};

template <typename M>
class not_matcher {
public:
    explicit not_matcher(M inner) : inner_(std::move(inner)) {}

    template <typename V>
    bool match(V const& value) const {
        return !inner_.match(value);
    }
    void describe(std::ostream& out) const {
        print_text(out, "not (", 5);
        inner_.describe(out);
        print_text(out, ")", 1);
    }

private:
    M inner_;
};

// A literal kept as the pointer it decays to, a std::string by a copy.
template <typename T>
using held_t = std::conditional_t<std::is_convertible_v<T const&, char const*>, char const*, std::decay_t<T>>;

} // namespace matching
} // namespace tt_detail
} // namespace test_tools

namespace matchers {

// Texts: a C string is held by its pointer (give a literal, or a string that outlives the
// matcher), a std::string by a copy. matches: an ECMAScript regular expression that the whole text
// must match.
inline constexpr test_tools::tt_detail::matching::text_matcher_maker<
    test_tools::tt_detail::matching::text_test::equals>
    equals{};
inline constexpr test_tools::tt_detail::matching::text_matcher_maker<
    test_tools::tt_detail::matching::text_test::starts_with>
    starts_with{};
inline constexpr test_tools::tt_detail::matching::text_matcher_maker<
    test_tools::tt_detail::matching::text_test::ends_with>
    ends_with{};
inline constexpr test_tools::tt_detail::matching::text_matcher_maker<
    test_tools::tt_detail::matching::text_test::matches>
    matches{};

// A text inside a text, or an element of a range (equal to a value, or matched by a matcher).
template <typename E>
auto contains(E const& expected) {
    return test_tools::tt_detail::matching::contains_matcher<test_tools::tt_detail::matching::held_t<E>>(
        expected);
}

// Numbers: within a margin of the target, within a fraction of the larger magnitude of the two, or
// within a number of representable values (of the value's type, float or double).
inline auto within_abs(double target, double margin) {
    return test_tools::tt_detail::matching::number_matcher<
        test_tools::tt_detail::matching::number_test::absolute>(target, margin);
}
inline auto within_rel(double target, double fraction) {
    return test_tools::tt_detail::matching::number_matcher<
        test_tools::tt_detail::matching::number_test::relative>(target, fraction);
}
inline auto within_ulp(double target, unsigned long long ulps) {
    return test_tools::tt_detail::matching::number_matcher<
        test_tools::tt_detail::matching::number_test::ulps>(target, static_cast<double>(ulps));
}

// Ranges (anything with begin() and end()).
inline auto is_empty() { return test_tools::tt_detail::matching::empty_matcher(); }
inline auto size_is(std::size_t size) { return test_tools::tt_detail::matching::size_matcher(size); }
template <typename... E>
auto elements_are(E const&... expected) {
    return test_tools::tt_detail::matching::elements_matcher<true,
                                                             test_tools::tt_detail::matching::held_t<E>...>(
        expected...);
}
template <typename... E>
auto unordered_elements_are(E const&... expected) {
    return test_tools::tt_detail::matching::elements_matcher<false,
                                                             test_tools::tt_detail::matching::held_t<E>...>(
        expected...);
}
template <typename M>
auto each(M const& inner) {
    return test_tools::tt_detail::matching::each_matcher<test_tools::tt_detail::matching::held_t<M>>(inner);
}

// Combinations.
template <typename... M>
auto all_of(M const&... inner) {
    return test_tools::tt_detail::matching::combined_matcher<true, M...>(inner...);
}
template <typename... M>
auto any_of(M const&... inner) {
    return test_tools::tt_detail::matching::combined_matcher<false, M...>(inner...);
}
template <typename M>
auto not_(M const& inner) {
    return test_tools::tt_detail::matching::not_matcher<M>(inner);
}

} // namespace matchers
} // namespace orvel

#define ORVEL_TT_THAT(L, V, M, TV) ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_that(orvel_tt_site_, (V), (M), TV))
#define ORVEL_WARN_THAT(V, M) ORVEL_TT_THAT(tl_warning, V, M, #V)
#define ORVEL_CHECK_THAT(V, M) ORVEL_TT_THAT(tl_check, V, M, #V)
#define ORVEL_REQUIRE_THAT(V, M) ORVEL_TT_THAT(tl_critical, V, M, #V)

#endif
