#ifndef ORVEL_TEST_IMPL_COMPARISONS_IPP
#define ORVEL_TEST_IMPL_COMPARISONS_IPP

#include <orvel/test/detail/comparisons.hpp>

#include <cmath>
#include <cstring>
#include <cwchar>

namespace orvel {
namespace test_tools {
namespace tt_detail {

int compare_c_strings(char const* lhs, char const* rhs) {
    if (lhs && rhs)
        return std::strcmp(lhs, rhs);
    return lhs ? 1 : rhs ? -1 : 0;
}

int compare_c_strings(wchar_t const* lhs, wchar_t const* rhs) {
    if (lhs && rhs)
        return std::wcscmp(lhs, rhs);
    return lhs ? 1 : rhs ? -1 : 0;
}

bool is_close(long double left, long double right, long double tolerance_percent) {
    if (left == right)
        return true;
    if (!std::isfinite(left) || !std::isfinite(right))
        return false;
    long double const difference = std::fabs(left - right);
    long double const fraction = tolerance_percent / 100;
    return difference <= fraction * std::fabs(left) && difference <= fraction * std::fabs(right);
}

bool is_small(long double value, long double tolerance) { return std::fabs(value) <= tolerance; }

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
