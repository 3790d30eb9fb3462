#ifndef ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP
#define ORVEL_TEST_IMPL_OUTPUT_COMPILER_LOG_FORMATTER_IPP

#include <orvel/test/framework.hpp>
#include <orvel/test/impl/build_info.ipp>
#include <orvel/test/impl/composed_text.ipp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {

namespace ut_detail {

// The formatter's line, and the stream of the entry whose text it holds (null between entries).
class compiler_log_text {
public:
    composed_text line;
    std::ostream* entry_stream = nullptr;
};

} // namespace ut_detail

namespace output {

namespace {

// Names and values are written as they are (write), whatever width the stream was left with.
void clf_write_unit(ut_detail::text_writer& out, char const* lead, test_unit const& tu) {
    out << lead;
    out.write(tu.type_name);
    out << " \"";
    out.write(tu.unit_name);
    out << '"';
}

void clf_write_severity(ut_detail::text_writer& out, char const* severity) {
    out << severity << " in \"";
    out.write(framework::current_test_case().unit_name);
    out << "\": ";
}

// The text of an entry that was started and not finished goes out as far as it got, so that
// whatever is written next follows it as it would have.
void clf_release_unfinished(ut_detail::compiler_log_text* text) {
    if (text && text->entry_stream) {
        std::ostream& os = *text->entry_stream;
        text->entry_stream = nullptr;
        text->line.write_to(os);
    }
}

ut_detail::compiler_log_text& clf_text(ut_detail::compiler_log_text*& text) {
    if (!text)
        text = new ut_detail::compiler_log_text;
    clf_release_unfinished(text);
    return *text;
}

bool clf_holds_entry_for(ut_detail::compiler_log_text const* text, std::ostream const& os) {
    return text && text->entry_stream == &os;
}

// The end of a line: the newline, the one write of the line and the flush.
void clf_end_line(ut_detail::composed_text& line, std::ostream& os) {
    line.append('\n');
    line.write_to(os);
    os.flush();
}

void clf_end_composed_line(ut_detail::composed_text& line, std::ostream& os) {
    line.hand_back_format(os);
    clf_end_line(line, os);
}

} // namespace

compiler_log_formatter::compiler_log_formatter(compiler_log_formatter const&) : unit_test_log_formatter() {}

compiler_log_formatter& compiler_log_formatter::operator=(compiler_log_formatter const&) { return *this; }

compiler_log_formatter::~compiler_log_formatter() { delete text_; }

void compiler_log_formatter::log_start(std::ostream& os, unsigned long case_count) {
    clf_release_unfinished(text_);
    if (case_count == 0)
        return;
    os << "Running " << case_count << " test " << (case_count > 1 ? "cases" : "case") << "...\n";
}

void compiler_log_formatter::log_finish(std::ostream&) { clf_release_unfinished(text_); }

void compiler_log_formatter::log_build_info(std::ostream& os) {
    clf_release_unfinished(text_);
    os << "Platform: " << ut_detail::build_platform_name() << '\n';
    os << "Compiler: " << ut_detail::build_compiler_name() << '\n';
    os << "STL     : " << ut_detail::build_stl_name() << '\n';
    os << "Orvel   : ";
    ut_detail::write_library_version(os);
    os << std::endl;
}

void compiler_log_formatter::test_unit_start(std::ostream& os, test_unit const& tu) {
    ut_detail::composed_text& line = clf_text(text_).line;
    ut_detail::text_writer out(line.compose_for(os), &line);
    clf_write_unit(out, "Entering test ", tu);
    clf_end_composed_line(line, os);
}

void compiler_log_formatter::test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) {
    ut_detail::composed_text& line = clf_text(text_).line;
    ut_detail::text_writer out(line.compose_for(os), &line);
    clf_write_unit(out, "Leaving test ", tu);
    if (duration != 0) {
        out << "; testing time: ";
        if (duration % 1000 == 0)
            out << duration / 1000 << "ms";
        else
            out << duration << "mks";
    }
    clf_end_composed_line(line, os);
}

void compiler_log_formatter::test_unit_skipped(std::ostream& os, test_unit const& tu) {
    ut_detail::composed_text& line = clf_text(text_).line;
    ut_detail::text_writer out(line.compose_for(os), &line);
    clf_write_unit(out, "Test ", tu);
    out << "is skipped";
    clf_end_composed_line(line, os);
}

void compiler_log_formatter::log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                                           const_string reason_text) {
    ut_detail::composed_text& line = clf_text(text_).line;
    std::ostream& stream = line.compose_for(os);
    ut_detail::text_writer out(stream, &line);
    print_prefix(stream, "unknown location", 0);
    clf_write_severity(out, "fatal error");
    if (reason_text.is_empty())
        out << "uncaught exception, system error or abort requested";
    else
        out.write(reason_text);
    if (!checkpoint.message_text.empty()) {
        out << '\n';
        print_prefix(stream, checkpoint.file_name, checkpoint.line_number);
        out << "last checkpoint: ";
        out.write(checkpoint.message_text);
    }
    clf_end_composed_line(line, os);
}

void compiler_log_formatter::log_entry_start(std::ostream& os, log_entry_data const& entry,
                                             log_entry_types entry_kind) {
    ut_detail::compiler_log_text& text = clf_text(text_);
    std::ostream& stream = text.line.compose_for(os);
    ut_detail::text_writer out(stream, &text.line);
    switch (entry_kind) {
    case entry_info:
        print_prefix(stream, entry.file_name, entry.line_number);
        out << "info: ";
        break;
    case entry_message:
        break;
    case entry_warning:
        print_prefix(stream, entry.file_name, entry.line_number);
        clf_write_severity(out, "warning");
        break;
    case entry_error:
        print_prefix(stream, entry.file_name, entry.line_number);
        clf_write_severity(out, "error");
        break;
    case entry_fatal_error:
        print_prefix(stream, entry.file_name, entry.line_number);
        clf_write_severity(out, "fatal error");
        break;
    }
    text.line.hand_back_format(os);
    text.entry_stream = &os;
}

// A value of the entry being composed is appended as it is; one for another stream (a derived
// formatter that started the entry itself) is written at once, as before.
void compiler_log_formatter::log_entry_value(std::ostream& os, const_string fragment) {
    if (clf_holds_entry_for(text_, os)) {
        text_->line.append(fragment);
        return;
    }
    clf_release_unfinished(text_);
    os.write(fragment.begin(), static_cast<std::streamsize>(fragment.size()));
}

void compiler_log_formatter::log_entry_finish(std::ostream& os) {
    if (clf_holds_entry_for(text_, os)) {
        text_->entry_stream = nullptr;
        clf_end_line(text_->line, os);
        return;
    }
    clf_release_unfinished(text_);
    os << std::endl;
}

void compiler_log_formatter::print_prefix(std::ostream& os, const_string file_name,
                                          unsigned long line_number) {
    ut_detail::text_writer out(os, text_ ? &text_->line : nullptr);
    out.write(file_name);
    out << '(' << line_number << "): ";
}

} // namespace output
} // namespace unit_test
} // namespace orvel

#endif
