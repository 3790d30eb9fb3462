#ifndef ORVEL_TEST_IMPL_XML_ESCAPE_IPP
#define ORVEL_TEST_IMPL_XML_ESCAPE_IPP

#include <orvel/test/detail/xml_escape.hpp>
#include <orvel/test/detail/xml_escape_string.hpp>
#include <orvel/test/fixed_mapping.hpp>

#include <cstddef>
#include <ostream>
#include <string>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace xml_escaping {

// The entity names of the characters that cannot stand for themselves in markup.
fixed_mapping<char, char const*> const& char_type() {
    static fixed_mapping<char, char const*> const char_type(
        nullptr, {{'"', "quot"}, {'&', "amp"}, {'\'', "apos"}, {'<', "lt"}, {'>', "gt"}});
    return char_type;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at [p, end) if it is well formed and encodes a character that
// XML 1.0 allows; 0 otherwise. Overlong forms, surrogates, U+FFFE, U+FFFF and code points above
// U+10FFFF are refused.
std::size_t utf8_length(unsigned char const* p, unsigned char const* end) {
    unsigned char const lead = p[0];
    std::size_t length;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            second_min = 0xA0;
        else if (lead == 0xED)
            second_max = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            second_min = 0x90;
        else if (lead == 0xF4)
            second_max = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length || p[1] < second_min || p[1] > second_max)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(p[i]))
            return 0;
    if (lead == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0;
    return length;
}

bool is_plain_byte(unsigned char c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c < 0x80 && c != '"' && c != '&' && c != '\'' && c != '<' && c != '>';
}

// Where escaped text goes: a stream, or a string it is appended to.
void append(std::ostream& os, char const* text, std::size_t size) {
    os.write(text, static_cast<std::streamsize>(size));
}
void append(composed_text& out, char const* text, std::size_t size) { out.append(const_string(text, size)); }

template <typename Sink>
void write_hex_byte(Sink& out, unsigned char c) {
    static char const digits[] = "0123456789abcdef";
    char const text[4] = {'\\', 'x', digits[c >> 4], digits[c & 0x0F]};
    append(out, text, 4);
}

template <typename Sink>
void write_raw(Sink& out, unsigned char const* first, unsigned char const* last) {
    if (first != last)
        append(out, reinterpret_cast<char const*>(first), static_cast<std::size_t>(last - first));
}

// Runs of characters that need no change are written at once; the others one by one.
template <typename Sink>
void escape(Sink& out, const_string text) {
    unsigned char const* const end = reinterpret_cast<unsigned char const*>(text.end());
    unsigned char const* run = reinterpret_cast<unsigned char const*>(text.begin());
    unsigned char const* p = run;
    while (p != end) {
        if (is_plain_byte(*p)) {
            ++p;
            continue;
        }
        if (*p >= 0x80) {
            std::size_t const length = utf8_length(p, end);
            if (length != 0) {
                p += length;
                continue;
            }
        }
        write_raw(out, run, p);
        if (char const* const entity = char_type()[static_cast<char>(*p)]) {
            append(out, "&", 1);
            append(out, entity, std::char_traits<char>::length(entity));
            append(out, ";", 1);
        } else {
            write_hex_byte(out, *p);
        }
        run = ++p;
    }
    write_raw(out, run, end);
}

} // namespace xml_escaping
} // namespace ut_detail

void print_escaped(std::ostream& os, const_string text) { ut_detail::xml_escaping::escape(os, text); }

void append_escaped(ut_detail::composed_text& out, const_string text) {
    ut_detail::xml_escaping::escape(out, text);
}

} // namespace unit_test
} // namespace orvel

#endif
