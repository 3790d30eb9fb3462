#ifndef ORVEL_TEST_IMPL_BASIC_CSTRING_IPP
#define ORVEL_TEST_IMPL_BASIC_CSTRING_IPP

#include <orvel/test/basic_cstring.hpp>

#include <ios>
#include <ostream>
#include <streambuf>

namespace orvel {
namespace unit_test {
namespace ut_detail {

bool cstring_write_fill(std::streambuf& buffer, char fill, std::streamsize count) {
    for (; count > 0; --count)
        if (std::streambuf::traits_type::eq_int_type(buffer.sputc(fill), std::streambuf::traits_type::eof()))
            return false;
    return true;
}

} // namespace ut_detail

// Pads and writes straight into the stream buffer, as the standard inserter of a string does,
// so that streaming a view never copies its characters into a temporary string.
std::ostream& operator<<(std::ostream& os, basic_cstring<char const> s) {
    std::ostream::sentry guard(os);
    if (!guard)
        return os;
    std::streamsize const length = static_cast<std::streamsize>(s.size());
    std::streamsize const padding = os.width() > length ? os.width() - length : 0;
    bool const pad_before = (os.flags() & std::ios_base::adjustfield) != std::ios_base::left;
    std::streambuf& buffer = *os.rdbuf();
    bool written = false;
    try {
        written = (!pad_before || ut_detail::cstring_write_fill(buffer, os.fill(), padding)) &&
                  buffer.sputn(s.begin(), length) == length &&
                  (pad_before || ut_detail::cstring_write_fill(buffer, os.fill(), padding));
    } catch (...) {
        written = false;
    }
    os.width(0);
    if (!written)
        os.setstate(std::ios_base::badbit);
    return os;
}

} // namespace unit_test
} // namespace orvel

#endif
