#ifndef ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP

#include <orvel/test/detail/build_info.hpp>
#include <orvel/test/detail/color.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/subcase.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace compiler_log {

// Writes straight into the log's composition when that is the stream.
ut_detail::text_writer writer(std::ostream& os) {
    return ut_detail::text_writer(os, ut_detail::log_composition_writing_to(os));
}

// A literal as a text of known length, so that writing it measures nothing.
template <std::size_t N>
const_string literal(char const (&text)[N]) {
    return const_string(text, N - 1);
}

// Names and values are written as they are (write), whatever width the stream was left with.
void write_unit(ut_detail::text_writer& out, char const* lead, test_unit const& tu) {
    out << lead;
    out.write(tu.type_name);
    out << " \"";
    out.write(tu.unit_name);
    out << '"';
}

// The severity word, in its colour when the log's stream is coloured.
void write_severity(ut_detail::text_writer& out, std::ostream& os, const_string severity,
                    const_string color) {
    bool const colored = ut_detail::log_colors(os);
    if (colored)
        out << color;
    out << severity;
    if (colored)
        out << literal(ut_detail::color_end);
    out << literal(" in \"");
    out.write(framework::current_test_unit().unit_name);
    out << literal("\": ");
}

// The end of an entry or unit line: the newline and the flush (which the log does itself after
// the line it composed).
void end_line(ut_detail::text_writer& out, std::ostream& os) {
    out.write(const_string("\n", 1));
    if (!out.composes())
        os.flush();
}

// Under a failure made in a subcase, a line that names the subcases: in subcase "a" / "b".
void write_subcase_line(ut_detail::text_writer& out) {
    std::size_t const depth = ut_detail::reported_subcase_depth();
    if (depth == 0)
        return;
    out << "\n    in subcase ";
    for (std::size_t level = 0; level != depth; ++level) {
        out << (level == 0 ? "\"" : " / \"");
        out.write(ut_detail::reported_subcase_name(level));
        out << '"';
    }
}

unsigned int line_of(unsigned long line_number) { return static_cast<unsigned int>(line_number); }

} // namespace compiler_log
} // namespace ut_detail

namespace output {

void compiler_log_formatter::log_start(std::ostream& os, unsigned long case_count) {
    if (case_count == 0)
        return;
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    out << "Running " << case_count << " test " << (case_count > 1 ? "cases" : "case") << "...\n";
}

void compiler_log_formatter::log_build_info(std::ostream& os) {
    os << "Platform: " << ut_detail::build_platform_name() << '\n';
    os << "Compiler: " << ut_detail::build_compiler_name() << '\n';
    os << "STL     : " << ut_detail::build_stl_name() << '\n';
    os << "Orvel   : ";
    ut_detail::write_library_version(os);
    os << std::endl;
}

void compiler_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    ut_detail::compiler_log::write_unit(out, "Entering test ", tu);
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    ut_detail::compiler_log::write_unit(out, "Leaving test ", tu);
    if (duration != 0) {
        out << "; testing time: ";
        if (duration % 1000 == 0)
            out << duration / 1000 << "ms";
        else
            out << duration << "mks";
    }
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    ut_detail::compiler_log::write_unit(out, "Test ", tu);
    out << "is skipped";
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::test_case_skipped(std::ostream& os, test_unit const& tc,
                                               log_entry_data const& place, const_string reason) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    print_prefix(os, place.file_name, ut_detail::compiler_log::line_of(place.line_number));
    ut_detail::compiler_log::write_unit(out, "Test ", tc);
    out << " is skipped: ";
    out.write(reason);
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                           const_string reason_text) {
    log_exception_with_context(os, checkpoint, reason_text, nullptr, 0);
}

// The context lines follow the reason as those of an entry follow its values.
void compiler_log_formatter::log_exception_with_context(std::ostream& os,
                                                        log_checkpoint_data const& checkpoint,
                                                        const_string reason_text,
                                                        const_string const* context_lines,
                                                        std::size_t context_count) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    // Without a checkpoint, a registered case's own declaration is the best place to start looking.
    char const* declared_file = nullptr;
    std::size_t declared_line = 0;
    unit_id const current = framework::current_test_unit().identifier;
    if (checkpoint.message_text.empty() && is_test_case_id(current) &&
        ut_detail::declaration_of(current, declared_file, declared_line))
        print_prefix(os, declared_file, ut_detail::compiler_log::line_of(declared_line));
    else
        print_prefix(os, "unknown location", 0);
    ut_detail::compiler_log::write_severity(out, os, ut_detail::compiler_log::literal("fatal error"),
                                            ut_detail::compiler_log::literal(ut_detail::color_failure));
    if (reason_text.is_empty())
        out << "uncaught exception, system error or abort requested";
    else
        out.write(reason_text);
    for (std::size_t i = 0; i < context_count; ++i)
        log_entry_context(os, context_lines[i]);
    ut_detail::compiler_log::write_subcase_line(out);
    if (!checkpoint.message_text.empty()) {
        out << '\n';
        print_prefix(os, checkpoint.file_name, ut_detail::compiler_log::line_of(checkpoint.line_number));
        out << "last checkpoint: ";
        out.write(checkpoint.message_text);
    }
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                             log_entry_types entry_kind) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    failure_open_ = entry_kind >= entry_warning;
    switch (entry_kind) {
    case entry_info:
        print_prefix(os, entry.file_name, ut_detail::compiler_log::line_of(entry.line_number));
        out << ut_detail::compiler_log::literal("info: ");
        break;
    case entry_message:
        break;
    case entry_warning:
        print_prefix(os, entry.file_name, ut_detail::compiler_log::line_of(entry.line_number));
        ut_detail::compiler_log::write_severity(out, os, ut_detail::compiler_log::literal("warning"),
                                                ut_detail::compiler_log::literal(ut_detail::color_warning));
        break;
    case entry_error:
        print_prefix(os, entry.file_name, ut_detail::compiler_log::line_of(entry.line_number));
        ut_detail::compiler_log::write_severity(out, os, ut_detail::compiler_log::literal("error"),
                                                ut_detail::compiler_log::literal(ut_detail::color_failure));
        break;
    case entry_fatal_error:
        print_prefix(os, entry.file_name, ut_detail::compiler_log::line_of(entry.line_number));
        ut_detail::compiler_log::write_severity(out, os, ut_detail::compiler_log::literal("fatal error"),
                                                ut_detail::compiler_log::literal(ut_detail::color_failure));
        break;
    }
}

void compiler_log_formatter::log_entry_value(std::ostream& os, const_string fragment) {
    ut_detail::compiler_log::writer(os).write(fragment);
}

// A line of its own under the entry, indented.
void compiler_log_formatter::log_entry_context(std::ostream& os, const_string context_text) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    out << ut_detail::compiler_log::literal("\n    ");
    out.write(context_text);
}

void compiler_log_formatter::log_entry_finish(std::ostream& os) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    if (failure_open_)
        ut_detail::compiler_log::write_subcase_line(out);
    failure_open_ = false;
    ut_detail::compiler_log::end_line(out, os);
}

void compiler_log_formatter::print_prefix(std::ostream& os, const_string file_name,
                                          unsigned int line_number) {
    ut_detail::text_writer out = ut_detail::compiler_log::writer(os);
    out.write(file_name);
    out << '(' << static_cast<unsigned long>(line_number) << ut_detail::compiler_log::literal("): ");
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
