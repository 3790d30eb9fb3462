#ifndef ORVEL_TEST_BASIC_CSTRING_HPP
#define ORVEL_TEST_BASIC_CSTRING_HPP

#include <cstddef>
#include <iosfwd>

namespace orvel {
namespace unit_test {

// A non-owning view of a run of constant characters. It never allocates; whoever makes one
// keeps the characters alive for as long as the view is used.
template <typename CharT>
class basic_cstring {
public:
    using value_type = CharT;
    using pointer = CharT*;
    using size_type = std::size_t;

    static pointer null_str() {
        static CharT empty[1] = {};
        return empty;
    }

    basic_cstring() : first_(null_str()), end_(first_) {}
    basic_cstring(pointer s) : first_(s ? s : null_str()), end_(first_ + length_of(first_)) {}
    basic_cstring(pointer s, size_type length) : first_(s), end_(s + length) {}
    basic_cstring(pointer first, pointer end) : first_(first), end_(end) {}

    // Views any string type with data() and size() (std::string), without this header needing <string>.
    template <typename String,
              typename = decltype(static_cast<pointer>(static_cast<String const*>(nullptr)->data()))>
    basic_cstring(String const& s) : first_(s.data()), end_(s.data() + s.size()) {}

    pointer begin() const { return first_; }
    pointer end() const { return end_; }
    size_type size() const { return static_cast<size_type>(end_ - first_); }
    bool is_empty() const { return first_ == end_; }
    bool empty() const { return is_empty(); }
    CharT& operator[](size_type index) const { return first_[index]; }

    // The view without its first n characters; the empty view at the old end when fewer remain.
    basic_cstring trim_left(size_type n) const {
        return n < size() ? basic_cstring(first_ + n, end_) : basic_cstring(end_, end_);
    }

    // A copy of the characters in any string type constructible from a pointer range.
    template <typename String>
    String to_string() const {
        return String(first_, end_);
    }

    friend bool operator==(basic_cstring x, basic_cstring y) {
        if (x.size() != y.size())
            return false;
        for (size_type i = 0; i < x.size(); ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    friend bool operator!=(basic_cstring x, basic_cstring y) { return !(x == y); }

    // Shorter views order first; views of one length compare at the first differing character.
    friend bool operator<(basic_cstring x, basic_cstring y) {
        if (x.size() != y.size())
            return x.size() < y.size();
        for (size_type i = 0; i < x.size(); ++i)
            if (x[i] != y[i])
                return x[i] < y[i];
        return false;
    }

private:
    static size_type length_of(pointer s) {
        size_type n = 0;
        while (s[n] != CharT())
            ++n;
        return n;
    }

    pointer first_;
    pointer end_;
};

using const_string = basic_cstring<char const>;

// Writes the viewed characters as a standard string would be written (width and fill apply).
std::ostream& operator<<(std::ostream& os, basic_cstring<char const> s);

} // namespace unit_test
} // namespace orvel

#endif
