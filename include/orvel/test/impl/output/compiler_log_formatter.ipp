#ifndef ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP

#include <orvel/test/framework.hpp>
#include <orvel/test/impl/build_info.ipp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace output {

namespace {

// Characters as they are, whatever width the stream was left with.
void clf_write(std::ostream& os, const_string text) {
    os.write(text.begin(), static_cast<std::streamsize>(text.size()));
}

void clf_write_unit(std::ostream& os, char const* lead, test_unit const& tu) {
    os << lead;
    clf_write(os, tu.type_name);
    os << " \"";
    clf_write(os, tu.unit_name);
    os << '"';
}

void clf_write_severity(std::ostream& os, char const* severity) {
    os << severity << " in \"";
    clf_write(os, framework::current_test_case().unit_name);
    os << "\": ";
}

} // namespace

void compiler_log_formatter::log_start(std::ostream& os, unsigned long case_count) {
    if (case_count == 0)
        return;
    os << "Running " << case_count << " test " << (case_count > 1 ? "cases" : "case") << "...\n";
}

void compiler_log_formatter::log_finish(std::ostream&) {}

void compiler_log_formatter::log_build_info(std::ostream& os) {
    os << "Platform: " << ut_detail::build_platform_name() << '\n';
    os << "Compiler: " << ut_detail::build_compiler_name() << '\n';
    os << "STL     : " << ut_detail::build_stl_name() << '\n';
    os << "Orvel   : ";
    ut_detail::write_library_version(os);
    os << std::endl;
}

void compiler_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    clf_write_unit(os, "Entering test ", tu);
    os << std::endl;
}

void compiler_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    clf_write_unit(os, "Leaving test ", tu);
    if (duration != 0) {
        os << "; testing time: ";
        if (duration % 1000 == 0)
            os << duration / 1000 << "ms";
        else
            os << duration << "mks";
    }
    os << std::endl;
}

void compiler_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    clf_write_unit(os, "Test ", tu);
    os << "is skipped" << std::endl;
}

void compiler_log_formatter::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                           const_string reason_text) {
    print_prefix(os, "unknown location", 0);
    clf_write_severity(os, "fatal error");
    if (reason_text.is_empty())
        os << "uncaught exception, system error or abort requested";
    else
        clf_write(os, reason_text);
    if (!checkpoint.message_text.empty()) {
        os << '\n';
        print_prefix(os, checkpoint.file_name, checkpoint.line_number);
        os << "last checkpoint: ";
        clf_write(os, checkpoint.message_text);
    }
    os << std::endl;
}

void compiler_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                             log_entry_types entry_kind) {
    switch (entry_kind) {
    case entry_info:
        print_prefix(os, entry.file_name, entry.line_number);
        os << "info: ";
        break;
    case entry_message:
        break;
    case entry_warning:
        print_prefix(os, entry.file_name, entry.line_number);
        clf_write_severity(os, "warning");
        break;
    case entry_error:
        print_prefix(os, entry.file_name, entry.line_number);
        clf_write_severity(os, "error");
        break;
    case entry_fatal_error:
        print_prefix(os, entry.file_name, entry.line_number);
        clf_write_severity(os, "fatal error");
        break;
    }
}

void compiler_log_formatter::log_entry_value(std::ostream& os, const_string fragment) {
    clf_write(os, fragment);
}

void compiler_log_formatter::log_entry_finish(std::ostream& os) { os << std::endl; }

void compiler_log_formatter::print_prefix(std::ostream& os, const_string file_name,
                                          unsigned long line_number) {
    clf_write(os, file_name);
    os << '(' << line_number << "): ";
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
