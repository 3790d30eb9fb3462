#ifndef ORVEL_TEST_IMPL_OUTPUT_XML_LOG_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_XML_LOG_FORMATTER_IPP

#include <orvel/test/detail/build_info.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/subcase.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace xml_log {

void write_markup(std::ostream& os, const_string text) {
    os.write(text.begin(), static_cast<std::streamsize>(text.size()));
}

const_string unit_element_name(test_unit const& tu) {
    return tu.unit_type == unit_type_case ? "TestCase" : "TestSuite";
}

const_string entry_tag(unit_test_log_formatter::log_entry_types kind) {
    static const_string const entry_tags[] = {"Info", "Message", "Warning", "Error", "FatalError"};
    return entry_tags[kind];
}

void write_attribute(std::ostream& os, char const* name, const_string value) {
    os << ' ' << name << "=\"";
    print_escaped(os, value);
    os << '"';
}

void write_unit_start_tag(std::ostream& os, test_unit const& tu) {
    os << '<';
    write_markup(os, unit_element_name(tu));
    write_attribute(os, "name", tu.unit_name);
}

// The subcases a failure or an error was made in, outermost first.
void write_subcases(std::ostream& os) {
    std::size_t const depth = ut_detail::reported_subcase_depth();
    for (std::size_t level = 0; level != depth; ++level) {
        os << "<Subcase>";
        print_escaped(os, ut_detail::reported_subcase_name(level));
        os << "</Subcase>";
    }
}

bool is_failure(unit_test_log_formatter::log_entry_types kind) {
    return kind >= unit_test_log_formatter::entry_warning;
}

} // namespace xml_log
} // namespace ut_detail

namespace output {

void xml_log_formatter::log_start(std::ostream& os, unsigned long) { os << "<TestLog>"; }

void xml_log_formatter::log_finish(std::ostream& os) { os << "</TestLog>"; }

void xml_log_formatter::log_build_info(std::ostream& os) {
    os << "<BuildInfo";
    ut_detail::xml_log::write_attribute(os, "platform", ut_detail::build_platform_name());
    ut_detail::xml_log::write_attribute(os, "compiler", ut_detail::build_compiler_name());
    ut_detail::xml_log::write_attribute(os, "stl", ut_detail::build_stl_name());
    os << " orvel=\"";
    ut_detail::write_library_version(os);
    os << "\"/>";
}

void xml_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    ut_detail::xml_log::write_unit_start_tag(os, tu);
    os << '>';
}

void xml_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    if (tu.unit_type == unit_type_case)
        os << "<TestingTime>" << duration << "</TestingTime>";
    os << "</";
    ut_detail::xml_log::write_markup(os, ut_detail::xml_log::unit_element_name(tu));
    os << '>';
}

void xml_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    ut_detail::xml_log::write_unit_start_tag(os, tu);
    os << " skipped=\"yes\"/>";
}

void xml_log_formatter::test_case_skipped(std::ostream& os, test_unit const&, log_entry_data const& place,
                                          const_string reason) {
    os << "<Skipped";
    ut_detail::xml_log::write_attribute(os, "file", place.file_name);
    os << " line=\"" << place.line_number << "\">";
    print_escaped(os, reason);
    os << "</Skipped>";
}

void xml_log_formatter::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                      const_string reason_text) {
    log_exception_with_context(os, checkpoint, reason_text, nullptr, 0);
}

void xml_log_formatter::log_exception_with_context(std::ostream& os, log_checkpoint_data const& checkpoint,
                                                   const_string reason_text,
                                                   const_string const* context_lines,
                                                   std::size_t context_count) {
    os << "<Exception";
    ut_detail::xml_log::write_attribute(os, "name", framework::current_test_unit().unit_name);
    os << '>';
    print_escaped(os, reason_text);
    for (std::size_t i = 0; i < context_count; ++i)
        log_entry_context(os, context_lines[i]);
    if (!checkpoint.message_text.empty()) {
        os << "<LastCheckpoint";
        ut_detail::xml_log::write_attribute(os, "file", checkpoint.file_name);
        os << " line=\"" << checkpoint.line_number << "\">";
        print_escaped(os, checkpoint.message_text);
        os << "</LastCheckpoint>";
    }
    ut_detail::xml_log::write_subcases(os);
    os << "</Exception>";
}

void xml_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                        log_entry_types entry_kind) {
    open_entry_tag = ut_detail::xml_log::entry_tag(entry_kind);
    failure_open = ut_detail::xml_log::is_failure(entry_kind);
    os << '<';
    ut_detail::xml_log::write_markup(os, open_entry_tag);
    ut_detail::xml_log::write_attribute(os, "file", entry.file_name);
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
    if (failure_open)
        ut_detail::xml_log::write_subcases(os);
    failure_open = false;
    os << "</";
    ut_detail::xml_log::write_markup(os, open_entry_tag);
    os << '>';
    open_entry_tag = const_string();
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
