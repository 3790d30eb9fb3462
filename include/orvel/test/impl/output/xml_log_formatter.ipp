#ifndef ORVEL_TEST_IMPL_OUTPUT_XML_LOG_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_XML_LOG_FORMATTER_IPP

#include <orvel/test/fixed_mapping.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/impl/build_info.ipp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstddef>
#include <ostream>

namespace orvel {
namespace unit_test {

namespace {

// The entity names of the characters that cannot stand for themselves in markup.
fixed_mapping<char, char const*> const& xlf_char_type() {
    static fixed_mapping<char, char const*> const char_type(
        nullptr, {{'"', "quot"}, {'&', "amp"}, {'\'', "apos"}, {'<', "lt"}, {'>', "gt"}});
    return char_type;
}

bool xlf_is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at [p, end) if it is well formed and encodes a character that
// XML 1.0 allows; 0 otherwise. Overlong forms, surrogates, U+FFFE, U+FFFF and code points above
// U+10FFFF are refused.
std::size_t xlf_utf8_length(unsigned char const* p, unsigned char const* end) {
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
        if (!xlf_is_continuation(p[i]))
            return 0;
    if (lead == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0;
    return length;
}

bool xlf_is_plain_byte(unsigned char c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c < 0x80 && c != '"' && c != '&' && c != '\'' && c != '<' && c != '>';
}

void xlf_write_hex_byte(std::ostream& os, unsigned char c) {
    static char const digits[] = "0123456789abcdef";
    char const text[4] = {'\\', 'x', digits[c >> 4], digits[c & 0x0F]};
    os.write(text, 4);
}

void xlf_write_markup(std::ostream& os, const_string text) {
    os.write(text.begin(), static_cast<std::streamsize>(text.size()));
}

void xlf_write_raw(std::ostream& os, unsigned char const* first, unsigned char const* last) {
    if (first != last)
        os.write(reinterpret_cast<char const*>(first), last - first);
}

} // namespace

// Runs of characters that need no change are written at once; the others one by one.
void print_escaped(std::ostream& os, const_string text) {
    unsigned char const* const end = reinterpret_cast<unsigned char const*>(text.end());
    unsigned char const* run = reinterpret_cast<unsigned char const*>(text.begin());
    unsigned char const* p = run;
    while (p != end) {
        if (xlf_is_plain_byte(*p)) {
            ++p;
            continue;
        }
        if (*p >= 0x80) {
            std::size_t const length = xlf_utf8_length(p, end);
            if (length != 0) {
                p += length;
                continue;
            }
        }
        xlf_write_raw(os, run, p);
        if (char const* const entity = xlf_char_type()[static_cast<char>(*p)]) {
            os.put('&');
            xlf_write_markup(os, entity);
            os.put(';');
        } else
            xlf_write_hex_byte(os, *p);
        run = ++p;
    }
    xlf_write_raw(os, run, end);
}

namespace output {

namespace {

const_string xlf_unit_element_name(test_unit const& tu) {
    return tu.unit_type == unit_type_case ? "TestCase" : "TestSuite";
}

const_string xlf_entry_tag(unit_test_log_formatter::log_entry_types kind) {
    static const_string const entry_tags[] = {"Info", "Message", "Warning", "Error", "FatalError"};
    return entry_tags[kind];
}

void xlf_write_attribute(std::ostream& os, char const* name, const_string value) {
    os << ' ' << name << "=\"";
    print_escaped(os, value);
    os << '"';
}

void xlf_write_unit_start_tag(std::ostream& os, test_unit const& tu) {
    os << '<';
    xlf_write_markup(os, xlf_unit_element_name(tu));
    xlf_write_attribute(os, "name", tu.unit_name);
}

} // namespace

void xml_log_formatter::log_start(std::ostream& os, unsigned long) { os << "<TestLog>"; }

void xml_log_formatter::log_finish(std::ostream& os) { os << "</TestLog>"; }

void xml_log_formatter::log_build_info(std::ostream& os) {
    os << "<BuildInfo";
    xlf_write_attribute(os, "platform", ut_detail::build_platform_name());
    xlf_write_attribute(os, "compiler", ut_detail::build_compiler_name());
    xlf_write_attribute(os, "stl", ut_detail::build_stl_name());
    os << " orvel=\"";
    ut_detail::write_library_version(os);
    os << "\"/>";
}

void xml_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    xlf_write_unit_start_tag(os, tu);
    os << '>';
}

void xml_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    if (tu.unit_type == unit_type_case)
        os << "<TestingTime>" << duration << "</TestingTime>";
    os << "</";
    xlf_write_markup(os, xlf_unit_element_name(tu));
    os << '>';
}

void xml_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    xlf_write_unit_start_tag(os, tu);
    os << " skipped=\"yes\"/>";
}

void xml_log_formatter::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                      const_string reason_text) {
    os << "<Exception";
    xlf_write_attribute(os, "name", framework::current_test_case().unit_name);
    os << '>';
    print_escaped(os, reason_text);
    if (!checkpoint.message_text.empty()) {
        os << "<LastCheckpoint";
        xlf_write_attribute(os, "file", checkpoint.file_name);
        os << " line=\"" << checkpoint.line_number << "\">";
        print_escaped(os, checkpoint.message_text);
        os << "</LastCheckpoint>";
    }
    os << "</Exception>";
}

void xml_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                        log_entry_types entry_kind) {
    open_entry_tag = xlf_entry_tag(entry_kind);
    os << '<';
    xlf_write_markup(os, open_entry_tag);
    xlf_write_attribute(os, "file", entry.file_name);
    os << " line=\"" << entry.line_number << "\">";
}

void xml_log_formatter::log_entry_value(std::ostream& os, const_string fragment) {
    print_escaped(os, fragment);
}

void xml_log_formatter::log_entry_context(std::ostream& os, const_string context_text) {
    os << "<Context>";
    print_escaped(os, context_text);
    os << "</Context>";
}

void xml_log_formatter::log_entry_finish(std::ostream& os) {
    os << "</";
    xlf_write_markup(os, open_entry_tag);
    os << '>';
    open_entry_tag = const_string();
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
