// A stream buffer without a buffer: every character and every piece a stream writes goes straight to
// put(), which a test program defines to write it, hold it up or interrupt it.
#ifndef ORVEL_TEST_TESTS_PROGRAMS_UNBUFFERED_OUTPUT_HPP
#define ORVEL_TEST_TESTS_PROGRAMS_UNBUFFERED_OUTPUT_HPP

#include <streambuf>

class unbuffered_output : public std::streambuf {
protected:
    virtual void put(char const* s, std::streamsize n) = 0;

    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            char const ch = traits_type::to_char_type(c);
            put(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        put(s, n);
        return n;
    }
};

#endif
