#ifndef ORVEL_TEST_IMPL_BASIC_CSTRING_IPP
#define ORVEL_TEST_IMPL_BASIC_CSTRING_IPP

#include <orvel/test/basic_cstring.hpp>

#include <ostream>
#include <string_view>

namespace orvel {
namespace unit_test {

// The standard inserter of a string view pads and writes straight into the stream buffer, so
// streaming a view copies nothing, and a failed write leaves the stream in the state that the
// same standard library gives a failed string write.
std::ostream& operator<<(std::ostream& os, basic_cstring<char const> s) {
    return os << std::string_view(s.begin(), s.size());
}

} // namespace unit_test
} // namespace orvel

#endif
