#ifndef ORVEL_TEST_WRAP_STRINGSTREAM_HPP
#define ORVEL_TEST_WRAP_STRINGSTREAM_HPP

#include <orvel/test/detail/language_check.hpp>
#if ORVEL_TEST_LANGUAGE_SUPPORTED

#include <sstream>
#include <string>

namespace orvel {

// A stream for building text, with a cached copy of what was written so far.
template <typename CharT>
class basic_wrap_stringstream {
public:
    using string_type = std::basic_string<CharT>;

    // The text keeps to the classic locale, whatever the program made the global one.
    basic_wrap_stringstream() {
        if (stream_.getloc() != std::locale::classic())
            stream_.imbue(std::locale::classic());
    }

    template <typename T>
    basic_wrap_stringstream& operator<<(T const& value) {
        stream_ << value;
        return *this;
    }

    // Manipulators such as std::hex.
    basic_wrap_stringstream& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
        stream_ << manipulator;
        return *this;
    }

    std::basic_ostream<CharT>& stream() { return stream_; }

    // The text written so far; valid until the next call or the object's end.
    string_type const& text() {
        text_ = stream_.str();
        return text_;
    }

private:
    std::basic_ostringstream<CharT> stream_;
    string_type text_;
};

using wrap_stringstream = basic_wrap_stringstream<char>;

} // namespace orvel

#endif // ORVEL_TEST_LANGUAGE_SUPPORTED

#endif
