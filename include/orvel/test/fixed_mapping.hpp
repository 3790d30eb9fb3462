#ifndef ORVEL_TEST_FIXED_MAPPING_HPP
#define ORVEL_TEST_FIXED_MAPPING_HPP

#include <orvel/test/basic_cstring.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace orvel {
namespace detail {

// The first position in the sorted range [first, last) whose element is not ordered before key.
template <typename Iterator, typename Key, typename Compare>
Iterator lower_bound(Iterator first, Iterator last, Key const& key, Compare comp) {
    return std::lower_bound(first, last, key, comp);
}

} // namespace detail

namespace unit_test {

// Orders text views without regard to letter case; shorter texts come first.
template <typename CharT>
class case_ins_less {
public:
    bool operator()(basic_cstring<CharT> x, basic_cstring<CharT> y) const {
        if (x.size() != y.size())
            return x.size() < y.size();
        for (std::size_t i = 0; i < x.size(); ++i) {
            int const cx = std::toupper(static_cast<unsigned char>(x[i]));
            int const cy = std::toupper(static_cast<unsigned char>(y[i]));
            if (cx != cy)
                return cx < cy;
        }
        return false;
    }
};

// A constant table of (key, value) pairs, sorted once at construction and then only searched;
// a key that is not in the table yields the default value.
template <typename Key, typename Value, typename Compare = std::less<Key>>
class fixed_mapping {
public:
    using pair_type = std::pair<Key, Value>;

    struct p1 {
        bool operator()(pair_type const& pair, Key const& key) const { return Compare()(pair.first, key); }
    };
    struct p2 {
        bool operator()(pair_type const& a, pair_type const& b) const { return Compare()(a.first, b.first); }
    };

    fixed_mapping(Value default_value, std::initializer_list<pair_type> pairs)
        : default_value_(default_value), pairs_(pairs) {
        std::sort(pairs_.begin(), pairs_.end(), p2());
    }

    Value const& operator[](Key const& key) const {
        auto const pos = detail::lower_bound(pairs_.begin(), pairs_.end(), key, p1());
        if (pos == pairs_.end() || Compare()(key, pos->first))
            return default_value_;
        return pos->second;
    }

private:
    Value default_value_;
    std::vector<pair_type> pairs_;
};

} // namespace unit_test
} // namespace orvel

#endif
