// Stream buffers that keep what a formatter writes together with the places where it flushes.
#ifndef ORVEL_TEST_TESTS_SUPPORT_RECORDING_BUFFERS_HPP
#define ORVEL_TEST_TESTS_SUPPORT_RECORDING_BUFFERS_HPP

#include <cstddef>
#include <streambuf>
#include <string>

namespace test_support {

// Keeps what is written and marks every flush with '|'.
class flush_marking_buffer : public std::streambuf {
public:
    std::string text;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof())
            text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        text += '|';
        return 0;
    }
};

// Records every call that hands characters to the buffer as one bracketed piece, and every flush
// as '|'.
class write_recording_buffer : public std::streambuf {
public:
    std::string calls;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof())
            calls += std::string("[") + traits_type::to_char_type(c) + "]";
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        calls += "[" + std::string(s, static_cast<std::size_t>(n)) + "]";
        return n;
    }
    int sync() override {
        calls += '|';
        return 0;
    }
};

} // namespace test_support

#endif
