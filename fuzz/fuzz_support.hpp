#ifndef ORVEL_FUZZ_SUPPORT_HPP
#define ORVEL_FUZZ_SUPPORT_HPP

// What the fuzz targets share: a check that stops the fuzzer with the failed condition, an output
// stream that discards everything, the text the XML writers must produce for a run of bytes, and
// a libxml2 parser that reads a document back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>

namespace orvel_fuzz {

[[noreturn]] inline void fail(char const* condition, char const* file, int line, std::string const& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    if (!detail.empty())
        std::fprintf(stderr, "%s\n", detail.c_str());
    std::abort();
}

// Writes the bytes of a text with those that do not print as \xHH, for messages of failed checks.
inline std::string visible(std::string const& text) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (char const ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

class null_buffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(char const*, std::streamsize n) override { return n; }
};

// An output stream that accepts everything and keeps nothing.
class null_stream : public std::ostream {
public:
    null_stream() : std::ostream(&buffer_) {}

private:
    null_buffer buffer_;
};

// The code point of the UTF-8 sequence at text[at] and its length, or length 0 when the bytes there
// are not the shortest encoding of a Unicode scalar value.
struct utf8_char {
    std::uint32_t code_point;
    std::size_t length;
};

inline utf8_char decode_utf8(std::string const& text, std::size_t at) {
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(at);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return {0, 0};
    }
    if (text.size() - at < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return {0, 0};
        cp = (cp << 6) | (byte(at + i) & 0x3Fu);
    }
    static std::uint32_t const shortest_from[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < shortest_from[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, length};
}

// Whether XML 1.0 lets the character stand in a document.
inline bool is_xml_char(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// What the XML writers must make of a text: markup (with entity references) and the characters a
// parser reads back from it.
struct xml_text {
    std::string markup;
    std::string characters;
};

inline xml_text expected_xml_text(std::string const& text) {
    static char const digits[] = "0123456789abcdef";
    xml_text out;
    std::size_t at = 0;
    while (at < text.size()) {
        auto const c = static_cast<unsigned char>(text[at]);
        char const* entity = nullptr;
        switch (c) {
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            break;
        }
        if (entity != nullptr) {
            out.markup += entity;
            out.characters += text[at];
            ++at;
            continue;
        }
        utf8_char const u = c < 0x80 ? utf8_char{c, 1} : decode_utf8(text, at);
        if (u.length != 0 && is_xml_char(u.code_point)) {
            out.markup.append(text, at, u.length);
            out.characters.append(text, at, u.length);
            at += u.length;
            continue;
        }
        std::string const hex = {'\\', 'x', digits[c >> 4], digits[c & 0xf]};
        out.markup += hex;
        out.characters += hex;
        ++at;
    }
    return out;
}

// The characters of a text as a parser reports them: every line end (CR LF, or a CR alone) is a LF.
inline std::string normalise_line_ends(std::string const& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The characters of an attribute value as a parser reports them: line ends normalised, then every
// tab and LF a space.
inline std::string normalise_attribute(std::string const& text) {
    std::string out = normalise_line_ends(text);
    for (char& c : out)
        if (c == '\t' || c == '\n')
            c = ' ';
    return out;
}

} // namespace orvel_fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    ((condition) ? void() : ::orvel_fuzz::fail(#condition, __FILE__, __LINE__, (detail)))

#endif
