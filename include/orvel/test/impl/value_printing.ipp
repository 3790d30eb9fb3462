#ifndef ORVEL_TEST_IMPL_VALUE_PRINTING_IPP
#define ORVEL_TEST_IMPL_VALUE_PRINTING_IPP

#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/value_printing.hpp>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace value_printing {

template <typename F>
void print_exact(std::ostream& out, F value) {
    int precision = std::numeric_limits<F>::digits10;
    if (std::isfinite(value)) {
        for (; precision < std::numeric_limits<F>::max_digits10; ++precision) {
            std::ostringstream probe;
            probe.flags(out.flags());
            probe.precision(precision);
            probe << value;
            std::istringstream back(probe.str());
            F read_back = F();
            if (back >> read_back && read_back == value)
                break;
        }
    }
    std::streamsize const previous = out.precision(precision);
    out << value;
    out.precision(previous);
}

void print_wide(std::ostream& out, wchar_t const* text, std::size_t length) {
    auto const& narrower = std::use_facet<std::ctype<wchar_t>>(out.getloc());
    for (std::size_t i = 0; i < length; ++i)
        out << narrower.narrow(text[i], '?');
}

// Writes an integer as `out << value` would, straight into the text when `out` is a composed text's.
template <typename I>
void write_integer(std::ostream& out, I value) {
    unit_test::ut_detail::text_writer(out, unit_test::ut_detail::composed_text::of(out)) << value;
}

// One character of a quoted text: the quote and the backslash escaped, a control character as
// its C escape or its code in two hexadecimal digits, anything else (the bytes of UTF-8 too) as it is.
void print_quoted_char(std::ostream& out, char c) {
    unsigned char const code = static_cast<unsigned char>(c);
    switch (c) {
    case '"':
        out << "\\\"";
        return;
    case '\\':
        out << "\\\\";
        return;
    case '\n':
        out << "\\n";
        return;
    case '\t':
        out << "\\t";
        return;
    case '\r':
        out << "\\r";
        return;
    default:
        break;
    }
    if (code < 0x20 || code == 0x7f) {
        char const digits[] = "0123456789abcdef";
        char const escape[] = {'\\', 'x', digits[code >> 4], digits[code & 0xf]};
        out.write(escape, sizeof escape);
        return;
    }
    out.put(c);
}

} // namespace value_printing

void print_log_value<char>::operator()(std::ostream& out, char value) {
    if (std::isprint(static_cast<unsigned char>(value)))
        out << '\'' << value << '\'';
    else
        out << std::hex << std::showbase << static_cast<int>(value);
}

void print_log_value<unsigned char>::operator()(std::ostream& out, unsigned char value) {
    out << std::hex << std::showbase << static_cast<unsigned int>(value);
}

void print_log_value<char const*>::operator()(std::ostream& out, char const* value) {
    if (value)
        out << value;
    else
        out << "null string";
}

// Each wide character is narrowed by the stream's locale; one it cannot represent becomes '?'.
void print_log_value<wchar_t const*>::operator()(std::ostream& out, wchar_t const* value) {
    if (!value) {
        out << "null string";
        return;
    }
    value_printing::print_wide(out, value, std::wcslen(value));
}

// Without boolalpha a bool is written as the number 1 or 0. Standard libraries differ in how the
// other settings apply to it (one shows a plus sign, another does not), so only plain decimal
// output is written directly and everything else is left to the stream's own operator.
void print_bool(std::ostream& out, bool value) {
    if (!(out.flags() & std::ios_base::boolalpha) && unit_test::ut_detail::writes_plain_decimal(out))
        value_printing::write_integer(out, static_cast<long long>(value));
    else
        out << value;
}

void print_signed(std::ostream& out, long long value) { value_printing::write_integer(out, value); }

void print_unsigned(std::ostream& out, unsigned long long value) {
    value_printing::write_integer(out, value);
}

void print_plain_char(std::ostream& out, char value) { out << value; }

void print_plain(std::ostream& out, double value) { out << value; }

void print_plain(std::ostream& out, long double value) { out << value; }

void print_exact(std::ostream& out, float value) { value_printing::print_exact(out, value); }

void print_exact(std::ostream& out, double value) { value_printing::print_exact(out, value); }

void print_exact(std::ostream& out, long double value) { value_printing::print_exact(out, value); }

void print_pointer(std::ostream& out, void const* value) { out << value; }

void print_text(std::ostream& out, char const* text, std::size_t length) {
    out << unit_test::const_string(text, length);
}

void print_wide_text(std::ostream& out, wchar_t const* text, std::size_t length) {
    value_printing::print_wide(out, text, length);
}

void print_quoted(std::ostream& out, char const* text, std::size_t length) {
    out.put('"');
    for (std::size_t i = 0; i < length; ++i)
        value_printing::print_quoted_char(out, text[i]);
    out.put('"');
}

void print_quoted(std::ostream& out, char const* text) {
    if (text)
        print_quoted(out, text, std::strlen(text));
    else
        out << "null string";
}

// Each wide character is narrowed by the stream's locale, as print_wide does, then escaped.
void print_quoted_wide(std::ostream& out, wchar_t const* text, std::size_t length) {
    auto const& narrower = std::use_facet<std::ctype<wchar_t>>(out.getloc());
    out.put('"');
    for (std::size_t i = 0; i < length; ++i)
        value_printing::print_quoted_char(out, narrower.narrow(text[i], '?'));
    out.put('"');
}

void print_quoted_wide(std::ostream& out, wchar_t const* text) {
    if (text)
        print_quoted_wide(out, text, std::wcslen(text));
    else
        out << "null string";
}

void print_unprintable(std::ostream& out) { out << "<unprintable>"; }

// The signature names the type after "T = ", up to the closing bracket (or, with more template
// parameters shown, the semicolon).
void print_unprintable(std::ostream& out, char const* type_signature) {
    unit_test::const_string name(type_signature);
    char const* const marker = std::strstr(type_signature, "T = ");
    if (marker) {
        char const* const first = marker + 4;
        char const* last = type_signature + std::strlen(type_signature);
        for (char const* p = first; p != last; ++p) {
            if (*p == ';') {
                last = p;
                break;
            }
        }
        while (last != first && last[-1] == ']')
            --last;
        name = unit_test::const_string(first, last);
    }
    out << "<unprintable " << name << '>';
}

void print_kept(std::ostream& out, log_operand operand) {
    std::ios_base::fmtflags const flags = out.flags();
    std::streamsize const precision = out.precision();
    operand.print(out, operand.value);
    out.flags(flags);
    out.precision(precision);
}

void print_elided(std::ostream& out, std::size_t left_out) {
    out << ", ... ";
    value_printing::write_integer(out, static_cast<unsigned long long>(left_out));
    out << " more}";
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
