// A small string utility library: the code under test of the examples.
#ifndef ORVEL_TEST_EXAMPLES_STRING_UTILS_HPP
#define ORVEL_TEST_EXAMPLES_STRING_UTILS_HPP

#include <string>
#include <string_view>
#include <vector>

namespace string_utils {

inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the blanks at its start and end.
inline std::string trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

// The pieces between the separators: n separators give n + 1 pieces, empty ones included.
inline std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            pieces.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// The pieces with the separator between each two of them.
inline std::string join(std::vector<std::string> const& pieces, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += separator;
        text += pieces[i];
    }
    return text;
}

} // namespace string_utils

#endif
