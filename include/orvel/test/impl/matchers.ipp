#ifndef ORVEL_TEST_IMPL_MATCHERS_IPP
#define ORVEL_TEST_IMPL_MATCHERS_IPP

#include <orvel/test/matchers.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace matching {

// The bits of a floating-point value as an integer that orders the values as they compare, so
// that the distance of two is the number of representable values between them.
template <typename I, typename F>
I ordered_bits(F value) {
    I bits;
    std::memcpy(&bits, &value, sizeof bits);
    I const sign = I(1) << (sizeof(I) * 8 - 1);
    return bits & sign ? sign - (bits & ~sign) : bits + 0;
}

template <typename I, typename F>
unsigned long long distance(F a, F b) {
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<unsigned long long>::max();
    using S = std::make_signed_t<I>;
    S const x = static_cast<S>(ordered_bits<I>(a));
    S const y = static_cast<S>(ordered_bits<I>(b));
    return x > y ? static_cast<unsigned long long>(x) - static_cast<unsigned long long>(y)
                 : static_cast<unsigned long long>(y) - static_cast<unsigned long long>(x);
}

} // namespace matching

bool regex_matches(std::string_view pattern, std::string_view text) {
    std::regex const expression(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    return std::regex_match(text.begin(), text.end(), expression);
}

unsigned long long ulp_distance(double a, double b) { return matching::distance<std::uint64_t>(a, b); }

unsigned long long ulp_distance(float a, float b) { return matching::distance<std::uint32_t>(a, b); }

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
