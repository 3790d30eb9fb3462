#ifndef ORVEL_TEST_DETAIL_SHORTENED_TEXT_HPP
#define ORVEL_TEST_DETAIL_SHORTENED_TEXT_HPP

// A value given by the user as the library's messages quote it: one longer than a line is cut
// short after its first 60 bytes and marked with "...", so that a warning or an error about a
// 100,000-byte option stays one readable line.

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {

inline std::string shortened_text(const_string text) {
    constexpr std::size_t shown_length = 60;
    if (text.size() <= shown_length + 3)
        return std::string(text.begin(), text.end());
    return std::string(text.begin(), text.begin() + shown_length) + "...";
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
