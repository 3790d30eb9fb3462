// The XML log: the markup of every operation, and escaping that keeps any text well-formed.

#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/version.hpp>

#include "support/log_formatter_support.hpp"
#include "support/recording_buffers.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that xmllint gets
// the environment of the test.
extern char** environ;

namespace {

using namespace orvel::unit_test;
using output::xml_log_formatter;
using test_support::checkpoint;
using test_support::flush_marking_buffer;
using test_support::inside_case;
using test_support::master_suite;

std::string escaped(std::string const& text) {
    std::ostringstream os;
    print_escaped(os, text);
    return os.str();
}

// Cuts the path of this source at its last "/tests/unit/", so "/w/orvel/tests/unit/a.cpp" becomes
// "/w/orvel". If that part does not occur, rfind gives npos and the whole path is kept, so the
// build has to pass paths that contain it.
std::string const source_root = [] {
    std::string const file = __FILE__;
    return file.substr(0, file.rfind("/tests/unit/"));
}();

// Has to stay below source_root: objects at namespace scope in one source are initialised in the
// order they are defined.
std::string const log_schema = source_root + "/docs/orvel-test-log.xsd";

// Runs xmllint on the document, against the log's schema; its messages when the document is not
// well-formed or not valid, "" when it is.
std::string xmllint_problems(std::string const& document) {
    // A writable array, because mkstemp replaces the six X characters in place. The descriptor is
    // needed only to create the file under a unique name and is closed before the document is
    // written.
    char path[] = "/tmp/orvel_xml_log_XXXXXX";
    int const fd = mkstemp(path);
    if (fd < 0)
        return "cannot create a temporary file";
    close(fd);
    std::string const report_path = std::string(path) + ".out";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream could still hold data when xmllint starts to read.
    std::ofstream(path, std::ios::binary) << document;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order they are added. Standard output goes to the
    // report first, and then standard error is made a copy of it, so both end up there. The other
    // way round, the error messages would go to the old output.
    posix_spawn_file_actions_addopen(&actions, 1, report_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {"xmllint", "--noout", "--schema", log_schema, path};
    // Holds pointers into the strings of args, so args must stay alive and unchanged until the
    // process has been spawned. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    int const spawned = posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The process number means something only if the spawn succeeded. Waiting here also makes sure
    // that the report is complete before it is read.
    if (spawned == 0)
        waitpid(pid, &status, 0);
    std::stringstream report;
    // Inserting an empty file sets the fail bit of the stringstream. That does no harm, since only
    // str() is used afterwards.
    report << std::ifstream(report_path).rdbuf();
    std::remove(path);
    std::remove(report_path.c_str());
    if (spawned != 0)
        return "xmllint could not be started: install libxml2-utils";
    // The exit code is valid only after a normal exit, so a validator killed by a signal counts as
    // a failure too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return "xmllint failed:\n" + report.str();
}

// Guards the checks below against a validator that accepts anything.
TEST(xml_log_formatter, the_validator_refuses_what_the_log_must_never_contain) {
    // The one document that must pass. It shows that the refusals below come from their single
    // change and not from a missing xmllint or schema, since those would also give a non-empty
    // result. The changes are a control byte, a byte that is not UTF-8, a missing file attribute
    // and an entry placed after the testing time.
    EXPECT_EQ(xmllint_problems("<TestLog><Message file=\"f\" line=\"1\">a</Message></TestLog>"), "");
    EXPECT_NE(xmllint_problems("<TestLog><Message file=\"f\" line=\"1\">\x01</Message></TestLog>"), "");
    EXPECT_NE(xmllint_problems("<TestLog><Message file=\"f\" line=\"1\">\xff</Message></TestLog>"), "");
    EXPECT_NE(xmllint_problems("<TestLog><Message line=\"1\">a</Message></TestLog>"), "");
    EXPECT_NE(xmllint_problems("<TestLog><TestCase name=\"t\"><TestingTime>0</TestingTime><Info file=\"f\" "
                               "line=\"1\">a</Info></TestCase></TestLog>"),
              "");
}

// A name for the failure message, the operation to run on a fresh formatter, and the exact text it
// must write.
struct markup_case {
    char const* what;
    std::function<void(xml_log_formatter&, std::ostream&)> write;
    char const* expected;
};

void write_entry(xml_log_formatter& f, std::ostream& os, unit_test_log_formatter::log_entry_types kind) {
    log_entry_data entry;
    entry.file_name = "dir/f.cpp";
    entry.line_number = 42;
    f.log_entry_start(os, entry, kind);
    // The value is sent in two pieces to show that they are joined with nothing in between and
    // each escaped: "check " and "a<b" become "check a&lt;b".
    f.log_entry_value(os, "check ");
    f.log_entry_value(os, "a<b");
    // The finish call is not told the kind of entry, so the formatter has to remember from the
    // start call which end tag to write.
    f.log_entry_finish(os);
}

TEST(xml_log_formatter, writes_the_markup_of_every_operation_without_newlines_or_flushes) {
    using F = xml_log_formatter;
    using S = std::ostream;
    using K = unit_test_log_formatter;
    markup_case const cases[] = {
        {"start", [](F& f, S& os) { f.log_start(os, 3); }, "<TestLog>"},
        {"start without cases", [](F& f, S& os) { f.log_start(os, 0); }, "<TestLog>"},
        {"finish", [](F& f, S& os) { f.log_finish(os); }, "</TestLog>"},
        {"suite start", [](F& f, S& os) { f.test_unit_start(os, master_suite()); },
         "<TestSuite name=\"Test Program\">"},
        {"case start", [](F& f, S& os) { f.test_unit_start(os, framework::current_test_case()); },
         "<TestCase name=\"t&lt;1&gt;\">"},
        {"case finish", [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 1500); },
         "<TestingTime>1500</TestingTime></TestCase>"},
        {"case finish in no time",
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 0); },
         "<TestingTime>0</TestingTime></TestCase>"},
        {"suite finish", [](F& f, S& os) { f.test_unit_finish(os, master_suite(), 0); }, "</TestSuite>"},
        {"skipped suite", [](F& f, S& os) { f.test_unit_skipped(os, master_suite()); },
         "<TestSuite name=\"Test Program\" skipped=\"yes\"/>"},
        {"skipped case", [](F& f, S& os) { f.test_unit_skipped(os, framework::current_test_case()); },
         "<TestCase name=\"t&lt;1&gt;\" skipped=\"yes\"/>"},
        {"info", [](F& f, S& os) { write_entry(f, os, K::entry_info); },
         "<Info file=\"dir/f.cpp\" line=\"42\">check a&lt;b</Info>"},
        {"message", [](F& f, S& os) { write_entry(f, os, K::entry_message); },
         "<Message file=\"dir/f.cpp\" line=\"42\">check a&lt;b</Message>"},
        {"warning", [](F& f, S& os) { write_entry(f, os, K::entry_warning); },
         "<Warning file=\"dir/f.cpp\" line=\"42\">check a&lt;b</Warning>"},
        {"error", [](F& f, S& os) { write_entry(f, os, K::entry_error); },
         "<Error file=\"dir/f.cpp\" line=\"42\">check a&lt;b</Error>"},
        {"fatal error", [](F& f, S& os) { write_entry(f, os, K::entry_fatal_error); },
         "<FatalError file=\"dir/f.cpp\" line=\"42\">check a&lt;b</FatalError>"},
        {"two entries in a row",
         [](F& f, S& os) {
             // Both entries go through one formatter. The second must close with Info, which fails
             // if the tag remembered from the first is not replaced.
             write_entry(f, os, K::entry_error);
             write_entry(f, os, K::entry_info);
         },
         "<Error file=\"dir/f.cpp\" line=\"42\">check a&lt;b</Error><Info file=\"dir/f.cpp\" "
         "line=\"42\">check "
         "a&lt;b</Info>"},
        {"entry file name",
         [](F& f, S& os) {
             // The line number is left at its default, which the expected text shows as 0. The
             // quote in the file name must be escaped, or it would end the attribute early.
             log_entry_data entry;
             entry.file_name = "a&b\".cpp";
             f.log_entry_start(os, entry, K::entry_info);
             f.log_entry_finish(os);
         },
         "<Info file=\"a&amp;b&quot;.cpp\" line=\"0\"></Info>"},
        {"exception without explanation or checkpoint",
         [](F& f, S& os) { f.log_exception(os, log_checkpoint_data(), ""); },
         "<Exception name=\"t&lt;1&gt;\"></Exception>"},
        {"exception",
         [](F& f, S& os) { f.log_exception(os, log_checkpoint_data(), "std::runtime_error: 'x'"); },
         "<Exception name=\"t&lt;1&gt;\">std::runtime_error: &apos;x&apos;</Exception>"},
        {"exception with checkpoint",
         [](F& f, S& os) { f.log_exception(os, checkpoint("d/c&.cpp", 7, "step \"2\""), "boom"); },
         "<Exception name=\"t&lt;1&gt;\">boom<LastCheckpoint file=\"d/c&amp;.cpp\" line=\"7\">step "
         "&quot;2&quot;</LastCheckpoint></Exception>"},
    };
    // The table's lambdas ask for the current test case, so they have to run while one is active.
    // Its name holds angle brackets, so each row that prints it also checks the escaping of names.
    inside_case("t<1>", [&] {
        for (markup_case const& c : cases) {
            SCOPED_TRACE(c.what);
            // Buffer, stream and formatter are new for every row, so no text or remembered tag
            // carries over from one row to the next.
            flush_marking_buffer buffer;
            std::ostream os(&buffer);
            xml_log_formatter f;
            c.write(f, os);
            EXPECT_EQ(buffer.text, c.expected);
        }
    });
}

TEST(xml_log_formatter, build_information_is_one_empty_element) {
    std::ostringstream os;
    xml_log_formatter().log_build_info(os);
    // The dots are escaped because the version becomes part of a regular expression, where a bare
    // dot would match any character.
    std::string const version = std::to_string(ORVEL_TEST_VERSION_MAJOR) + "\\." +
                                std::to_string(ORVEL_TEST_VERSION_MINOR) + "\\." +
                                std::to_string(ORVEL_TEST_VERSION_PATCH);
    std::regex const shape("<BuildInfo platform=\"linux\" compiler=\"(GNU C\\+\\+|Clang) version [0-9.]+\" "
                           "stl=\"(GNU libstdc\\+\\+|libc\\+\\+) version [0-9]+\" orvel=\"" +
                           version + "\"/>");
    // regex_match has to cover the whole text, so a newline or anything else around the element
    // fails the test.
    EXPECT_TRUE(std::regex_match(os.str(), shape)) << os.str();
    // The element is not a document of the log on its own; it is validated inside the root element
    // that log_start and log_finish write.
    EXPECT_EQ(xmllint_problems("<TestLog>" + os.str() + "</TestLog>"), "");
}

// Text and result are std::string instead of char pointers because one row holds a nul byte, which
// would end a C string early.
struct escape_case {
    char const* what;
    std::string text;
    std::string expected;
};

std::vector<escape_case> escape_cases() {
    // A byte that is not part of a character XML allows becomes a backslash, an x and two hex
    // digits. In C3 C3 A9 the first byte has no continuation and is written that way; the check
    // resumes at the very next byte, where C3 A9 is complete and passes unchanged. Backslashes are
    // not escaped. Some literals are split before "b" because a hex escape would otherwise swallow
    // that letter as another digit.
    std::vector<escape_case> cases = {
        {"the five special characters", "a\"b&c'd<e>f", "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
        {"an entity-like text", "&amp;", "&amp;amp;"},
        {"tab, newline and carriage return", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"a nul byte", std::string("a\0b", 3), "a\\x00b"},
        {"delete", "\x7f", "\x7f"},
        {"a colour escape", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a backslash", "a\\x41", "a\\x41"},
        {"two-byte UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"U+0080", "\xc2\x80", "\xc2\x80"},
        {"three-byte UTF-8", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {"U+D7FF", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"U+E000", "\xee\x80\x80", "\xee\x80\x80"},
        {"U+FFFD", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"U+FFFE",
         "a\xef\xbf\xbe"
         "b",
         "a\\xef\\xbf\\xbeb"},
        {"U+FFFF", "\xef\xbf\xbf", "\\xef\\xbf\\xbf"},
        {"a high surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a low surrogate", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a lead byte F5", "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
        {"continuation bytes after a complete sequence", "\xc3\xa9\xa9", "\xc3\xa9\\xa9"},
        {"overlong nul", "\xc0\x80", "\\xc0\\x80"},
        {"overlong slash", "\xc1\xaf", "\\xc1\\xaf"},
        {"overlong three-byte", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"overlong four-byte", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
        {"a truncated sequence at the end", "a\xe2\x82", "a\\xe2\\x82"},
        {"a truncated sequence before ASCII", "\xe2\x82<", "\\xe2\\x82&lt;"},
        {"a lead byte followed by a lead byte", "\xc3\xc3\xa9", "\\xc3\xc3\xa9"},
        {"the byte FF", "\xff\xfe", "\\xff\\xfe"},
    };
    // Adds the control bytes below 0x20 except tab, newline and carriage return, which XML allows:
    // 29 more rows.
    for (int c = 0; c < 0x20; ++c) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        static char const digits[] = "0123456789abcdef";
        // The high and low half of the byte each pick one digit: 0x1b gives 1 and 11, and so
        // "\x1b".
        std::string const hex = std::string("\\x") + digits[c >> 4] + digits[c & 15];
        cases.push_back(
            {"a C0 control byte", std::string("<") + static_cast<char>(c) + ">", "&lt;" + hex + "&gt;"});
    }
    return cases;
}

// A log document holding the text wherever the formatter writes text: unit name, entry file
// name and value, exception explanation, checkpoint file name and message.
std::string document_with(std::string const& text) {
    std::ostringstream os;
    test_suite* const ts = new test_suite(text);
    // The exception element carries the name of the running case, so the document is written from
    // inside one.
    inside_case("t1", [&] {
        xml_log_formatter f;
        f.log_start(os, 1);
        // From here the calls follow the nesting of the document. The entry, the exception and the
        // skipped suite, which is a complete element by itself, all lie inside the suite opened
        // here, so its finish must come after them and before the end of the log.
        f.test_unit_start(os, *ts);
        log_entry_data entry;
        entry.file_name = text;
        f.log_entry_start(os, entry, unit_test_log_formatter::entry_error);
        f.log_entry_value(os, text);
        f.log_entry_finish(os);
        f.log_exception(os, checkpoint(text, 1, text.empty() ? "cp" : text), text);
        f.test_unit_skipped(os, *ts);
        f.test_unit_finish(os, *ts, 0);
        f.log_finish(os);
    });
    return os.str();
}

TEST(print_escaped, writes_hostile_text_as_well_formed_xml) {
    for (escape_case const& c : escape_cases()) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << testing::PrintToString(c.text));
        // The exact comparison pins down the escaping itself. The validation below it then shows
        // that the same text is harmless in attributes as well as in content.
        EXPECT_EQ(escaped(c.text), c.expected);
        EXPECT_EQ(xmllint_problems(document_with(c.text)), "");
    }
}

TEST(print_escaped, writes_a_megabyte_of_any_bytes_as_well_formed_xml) {
    std::string text;
    text.reserve(1 << 20);
    // Each pass appends 256 bytes, and the size divided by 256 stays the same during a pass. As 7
    // is odd, b * 7 runs through every byte value once, and each pass starts one higher: 00 07 0e,
    // then 01 08 0f. After 4096 passes the text is exactly one megabyte.
    while (text.size() < (1u << 20))
        for (int b = 0; b < 256; ++b)
            text += static_cast<char>((b * 7 + static_cast<int>(text.size() / 256)) & 0xff);
    EXPECT_EQ(xmllint_problems(document_with(text)), "");

    std::string valid;
    std::string expected;
    // The repeated piece is 7 bytes long, so its three-byte character keeps shifting against any
    // block size that is a power of two. Comparing the exact text also catches a valid character
    // that was escaped by mistake, which would still be well-formed.
    while (valid.size() < (1u << 20)) {
        valid += "ab\xe2\x82\xac<\n";
        expected += "ab\xe2\x82\xac&lt;\n";
    }
    EXPECT_EQ(escaped(valid), expected);
}

} // namespace
