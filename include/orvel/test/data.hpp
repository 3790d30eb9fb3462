#ifndef ORVEL_TEST_DATA_HPP
#define ORVEL_TEST_DATA_HPP

// The data cases, one case per sample of a data set (detail/data_case.hpp):
//
//   ORVEL_TEST_CASE_DATA(name, sample, data set, decorators...) { body }
//   ORVEL_TEST_CASE_DATA_FIXTURE(name, Fixture, sample, data set, decorators...) { body }
//
// and data sets made of other data sets:
//
//   orvel::data::product(a, b)  every pair of a sample of a and one of b, the cases named
//                               name[i,j] (i the index in a, j in b);
//   orvel::data::zip(a, b)      the pairs of the samples at the same index, as many as the shorter
//                               has, named name[i].
//
// Each of a and b is a range (a container, an array) or a braced list; the samples are copied. In
// the body, sample is a std::pair: sample.first comes from a, sample.second from b.

#include <orvel/test/detail/data_case.hpp>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel {
namespace data {
namespace detail {

template <typename Range>
using sample_of = std::decay_t<decltype(*std::begin(std::declval<Range const&>()))>;

template <typename Range>
std::vector<sample_of<Range>> copy_of(Range const& samples) {
    return std::vector<sample_of<Range>>(std::begin(samples), std::end(samples));
}

// The pairs of a combined data set, and for a product the size of its second set.
template <typename First, typename Second>
class pair_set {
public:
    using value_type = std::pair<First, Second>;

    pair_set(std::vector<value_type> pairs, std::size_t columns)
        : pairs_(std::move(pairs)), columns_(columns) {}

    typename std::vector<value_type>::const_iterator begin() const { return pairs_.begin(); }
    typename std::vector<value_type>::const_iterator end() const { return pairs_.end(); }

protected:
    std::size_t columns_of() const { return columns_; }

private:
    std::vector<value_type> pairs_;
    std::size_t columns_;
};

// A product names its cases by two indices.
template <typename First, typename Second>
class product_set : public pair_set<First, Second> {
public:
    using pair_set<First, Second>::pair_set;
    std::size_t columns() const { return this->columns_of(); }
};

template <typename First, typename Second>
product_set<First, Second> make_product(std::vector<First> const& a, std::vector<Second> const& b) {
    std::vector<std::pair<First, Second>> pairs;
    pairs.reserve(a.size() * b.size());
    for (First const& x : a)
        for (Second const& y : b)
            pairs.emplace_back(x, y);
    return product_set<First, Second>(std::move(pairs), b.size());
}

template <typename First, typename Second>
pair_set<First, Second> make_zip(std::vector<First> const& a, std::vector<Second> const& b) {
    std::vector<std::pair<First, Second>> pairs;
    std::size_t const count = a.size() < b.size() ? a.size() : b.size();
    pairs.reserve(count);
    for (std::size_t i = 0; i != count; ++i)
        pairs.emplace_back(a[i], b[i]);
    return pair_set<First, Second>(std::move(pairs), 0);
}

// Combines two data sets, each a range or a braced list, with Make (make_product or make_zip).
template <typename Make>
struct combination {
    template <typename A, typename B>
    auto operator()(A const& a, B const& b) const {
        return Make::make(copy_of(a), copy_of(b));
    }
    template <typename T, typename B>
    auto operator()(std::initializer_list<T> a, B const& b) const {
        return Make::make(copy_of(a), copy_of(b));
    }
    template <typename A, typename U>
    auto operator()(A const& a, std::initializer_list<U> b) const {
        return Make::make(copy_of(a), copy_of(b));
    }
    template <typename T, typename U>
    auto operator()(std::initializer_list<T> a, std::initializer_list<U> b) const {
        return Make::make(copy_of(a), copy_of(b));
    }
};

struct product_maker {
    template <typename First, typename Second>
    static auto make(std::vector<First> const& a, std::vector<Second> const& b) {
        return make_product(a, b);
    }
};
struct zip_maker {
    template <typename First, typename Second>
    static auto make(std::vector<First> const& a, std::vector<Second> const& b) {
        return make_zip(a, b);
    }
};

} // namespace detail

inline constexpr detail::combination<detail::product_maker> product{};
inline constexpr detail::combination<detail::zip_maker> zip{};

} // namespace data
} // namespace orvel

#endif
