// Every line of the compiler-style log, with the places where the stream is flushed.

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/version.hpp>

#include "support/log_formatter_support.hpp"
#include "support/recording_buffers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <locale>
#include <ostream>
#include <regex>
#include <string>

namespace {

using namespace orvel::unit_test;
using output::compiler_log_formatter;
using test_support::checkpoint;
using test_support::flush_marking_buffer;
using test_support::inside_case;
using test_support::master_suite;
using test_support::write_recording_buffer;

// One row of a table: write drives a formatter on a stream, and expected is the complete output,
// in which '|' stands for a flush at that point.
struct line_case {
    char const* what;
    std::function<void(compiler_log_formatter&, std::ostream&)> write;
    char const* expected;
};

// Goes through the call order of a whole entry: start, values, finish. The value comes in two
// pieces to show that they are joined with nothing added between them.
void write_entry(compiler_log_formatter& f, std::ostream& os, unit_test_log_formatter::log_entry_types kind) {
    log_entry_data entry;
    entry.file_name = "dir/f.cpp";
    entry.line_number = 42;
    f.log_entry_start(os, entry, kind);
    f.log_entry_value(os, "check ");
    f.log_entry_value(os, "x");
    f.log_entry_finish(os);
}

TEST(compiler_log_formatter, writes_every_line_exactly) {
    using F = compiler_log_formatter;
    using S = std::ostream;
    using K = unit_test_log_formatter;
    // The rows for testing time cover the choice of unit: whole multiples of 1000 microseconds are
    // shown in ms, so 1000 gives 1ms and 2000 gives 2ms, while 999 and 1500 stay in mks. A time of
    // 0 drops the time from the line. The row for log_start has no '|', because the formatter
    // itself does not flush the announcement.
    line_case const cases[] = {
        {"no cases", [](F& f, S& os) { f.log_start(os, 0); }, ""},
        {"one case", [](F& f, S& os) { f.log_start(os, 1); }, "Running 1 test case...\n"},
        {"three cases", [](F& f, S& os) { f.log_start(os, 3); }, "Running 3 test cases...\n"},
        {"finish", [](F& f, S& os) { f.log_finish(os); }, ""},
        {"entering suite", [](F& f, S& os) { f.test_unit_start(os, master_suite()); },
         "Entering test suite \"Test Program\"\n|"},
        {"entering case", [](F& f, S& os) { f.test_unit_start(os, framework::current_test_case()); },
         "Entering test case \"t1\"\n|"},
        {"leaving after 999",
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 999); },
         "Leaving test case \"t1\"; testing time: 999mks\n|"},
        {"leaving after 1000",
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 1000); },
         "Leaving test case \"t1\"; testing time: 1ms\n|"},
        {"leaving after 1500",
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 1500); },
         "Leaving test case \"t1\"; testing time: 1500mks\n|"},
        {"leaving after 2000",
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 2000); },
         "Leaving test case \"t1\"; testing time: 2ms\n|"},
        {"leaving after 0", [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 0); },
         "Leaving test case \"t1\"\n|"},
        {"leaving suite", [](F& f, S& os) { f.test_unit_finish(os, master_suite(), 0); },
         "Leaving test suite \"Test Program\"\n|"},
        {"skipped", [](F& f, S& os) { f.test_unit_skipped(os, framework::current_test_case()); },
         "Test case \"t1\"is skipped\n|"},
        {"info", [](F& f, S& os) { write_entry(f, os, K::entry_info); }, "dir/f.cpp(42): info: check x\n|"},
        {"message", [](F& f, S& os) { write_entry(f, os, K::entry_message); }, "check x\n|"},
        {"warning", [](F& f, S& os) { write_entry(f, os, K::entry_warning); },
         "dir/f.cpp(42): warning in \"t1\": check x\n|"},
        {"error", [](F& f, S& os) { write_entry(f, os, K::entry_error); },
         "dir/f.cpp(42): error in \"t1\": check x\n|"},
        {"fatal error", [](F& f, S& os) { write_entry(f, os, K::entry_fatal_error); },
         "dir/f.cpp(42): fatal error in \"t1\": check x\n|"},
        {"exception",
         [](F& f, S& os) { f.log_exception(os, log_checkpoint_data(), "std::runtime_error: boom"); },
         "unknown location(0): fatal error in \"t1\": std::runtime_error: boom\n|"},
        {"exception without explanation", [](F& f, S& os) { f.log_exception(os, log_checkpoint_data(), ""); },
         "unknown location(0): fatal error in \"t1\": uncaught exception, system error or abort "
         "requested\n|"},
        {"exception with checkpoint",
         [](F& f, S& os) { f.log_exception(os, checkpoint("a/cp.cpp", 7, "before the throw"), "boom"); },
         "unknown location(0): fatal error in \"t1\": boom\na/cp.cpp(7): last checkpoint: before the "
         "throw\n|"},
        {"exception without explanation, with checkpoint",
         [](F& f, S& os) { f.log_exception(os, checkpoint("a/cp.cpp", 7, "step"), ""); },
         "unknown location(0): fatal error in \"t1\": uncaught exception, system error or abort requested\n"
         "a/cp.cpp(7): last checkpoint: step\n|"},
        {"checkpoint with an empty message is none",
         [](F& f, S& os) { f.log_exception(os, checkpoint("a/cp.cpp", 7, ""), "boom"); },
         "unknown location(0): fatal error in \"t1\": boom\n|"},
    };
    // The rows ask for the current test case when they run, not when the table is built, so they
    // must be called in here, where "t1" is current.
    inside_case("t1", [&] {
        for (line_case const& c : cases) {
            SCOPED_TRACE(c.what);
            // A new buffer, stream and formatter for each row keep leftover text or settings of
            // one row out of the next.
            flush_marking_buffer buffer;
            std::ostream os(&buffer);
            compiler_log_formatter f;
            c.write(f, os);
            EXPECT_EQ(buffer.text, c.expected);
        }
    });
}

TEST(compiler_log_formatter, values_are_written_unchanged_whatever_width_is_left_on_the_stream) {
    flush_marking_buffer buffer;
    std::ostream os(&buffer);
    compiler_log_formatter f;
    log_entry_data entry;
    f.log_entry_start(os, entry, unit_test_log_formatter::entry_message);
    // Set after the entry has started, so the width is pending when the value arrives. Padding
    // would turn the three characters of "a\tb" into ten; a message entry has no location in front
    // that could use the width up first.
    os.width(10);
    f.log_entry_value(os, "a\tb");
    f.log_entry_finish(os);
    EXPECT_EQ(buffer.text, "a\tb\n|");
}

TEST(compiler_log_formatter, build_information_is_four_labelled_lines) {
    flush_marking_buffer buffer;
    std::ostream os(&buffer);
    compiler_log_formatter().log_build_info(os);
    // The dots are escaped because a bare dot in the pattern would accept any character between
    // the numbers.
    std::string const version = std::to_string(ORVEL_TEST_VERSION_MAJOR) + "\\." +
                                std::to_string(ORVEL_TEST_VERSION_MINOR) + "\\." +
                                std::to_string(ORVEL_TEST_VERSION_PATCH);
    // Compiler and standard library vary between builds, so both known forms of each are accepted;
    // for libstdc++ the version is an eight-digit number. The final "\\|" is the flush mark,
    // escaped because a plain '|' means a choice in a regular expression.
    std::regex const shape("Platform: linux\n"
                           "Compiler: (GNU C\\+\\+|Clang) version [0-9]+\\.[0-9]+\\.[0-9]+\n"
                           "STL     : (GNU libstdc\\+\\+ version [0-9]{8}|libc\\+\\+ version [0-9]+)\n"
                           "Orvel   : " +
                           version + "\n\\|");
    // regex_match has to cover the entire text, so an additional line or a second flush fails the
    // test as surely as a missing line does.
    EXPECT_TRUE(std::regex_match(buffer.text, shape)) << buffer.text;
}

// A derived formatter changes the location format of entries and exceptions alone.
class bracket_location_formatter : public compiler_log_formatter {
protected:
    // Replaces the location and the space after it; the rest of the line still comes from the base
    // class.
    void print_prefix(std::ostream& os, const_string file_name, unsigned int line_number) override {
        os << '[' << file_name << ':' << line_number << "] ";
    }
};

TEST(compiler_log_formatter, entries_and_exceptions_write_their_location_through_print_prefix) {
    flush_marking_buffer buffer;
    std::ostream os(&buffer);
    bracket_location_formatter f;
    inside_case("t1", [&] {
        log_entry_data entry;
        entry.file_name = "f.cpp";
        entry.line_number = 3;
        f.log_entry_start(os, entry, unit_test_log_formatter::entry_error);
        f.log_entry_value(os, "v");
        f.log_entry_finish(os);
        f.log_exception(os, checkpoint("c.cpp", 4, "cp"), "e");
    });
    EXPECT_EQ(buffer.text, "[f.cpp:3] error in \"t1\": v\n|"
                           "[unknown location:0] fatal error in \"t1\": e\n[c.cpp:4] last checkpoint: cp\n|");
}

} // namespace

// Through the log, each entry and unit line is composed first and reaches the stream in one write,
// followed by its flush; the announcement of the run is flushed too, so that a hanging test shows it.
TEST(compiler_log_formatter, through_the_log_every_entry_and_line_is_one_write_and_a_flush) {
    struct log_case {
        char const* what;
        std::function<void()> write;
        char const* expected;
    };
    // Sends a complete entry through the global log, from begin to end, with the level deciding
    // how the formatter labels it.
    auto const entry = [](log_level l) {
        unit_test_log << log::begin() << log::file("dir/f.cpp") << log::line(42) << l
                      << const_string("check ") << const_string("x") << log::end();
    };
    // Brackets in expected enclose what arrived in one write, and '|' is again a flush. An
    // exception with its checkpoint is therefore one write of two lines, whereas two entries are
    // two writes with a flush after each. The announcement ends in a flush here, although the
    // formatter alone writes it without one.
    log_case const cases[] = {
        {"error entry", [&] { entry(level_error); }, "[dir/f.cpp(42): error in \"t1\": check x\n]|"},
        {"message entry", [&] { entry(level_message); }, "[check x\n]|"},
        {"entering", [] { unit_test_log.test_unit_start(framework::current_test_case()); },
         "[Entering test case \"t1\"\n]|"},
        {"leaving", [] { unit_test_log.test_unit_finish(framework::current_test_case(), 1500); },
         "[Leaving test case \"t1\"; testing time: 1500mks\n]|"},
        {"skipped", [] { unit_test_log.test_unit_skipped(framework::current_test_case()); },
         "[Test case \"t1\"is skipped\n]|"},
        {"exception with checkpoint",
         [] {
             // The checkpoint is recorded in the log first; exception_caught then adds it to the
             // report without being handed it.
             unit_test_log << log::file("a/cp.cpp") << log::line(7) << log::checkpoint("step");
             unit_test_log.exception_caught(orvel::execution_exception(orvel::error_cpp_exception, "boom"));
         },
         "[unknown location(0): fatal error in \"t1\": boom\na/cp.cpp(7): last checkpoint: step\n]|"},
        {"two entries",
         [&] {
             entry(level_success);
             entry(level_warning);
         },
         "[dir/f.cpp(42): info: check x\n]|[dir/f.cpp(42): warning in \"t1\": check x\n]|"},
        {"announcement", [] { unit_test_log.test_start(2); }, "[Running 2 test cases...\n]|"},
    };
    inside_case("t1", [&] {
        for (log_case const& c : cases) {
            SCOPED_TRACE(c.what);
            write_recording_buffer buffer;
            std::ostream os(&buffer);
            unit_test_log.set_stream(os);
            unit_test_log.set_format(output_plain);
            // The success and message entries of the table have to get through, so the threshold
            // is lowered for the call and raised again afterwards.
            unit_test_log.set_threshold_level(level_success);
            c.write();
            unit_test_log.set_threshold_level(level_error);
            // The log is global and outlives this loop body, while os and its buffer end with it.
            // Pointing the log elsewhere keeps later output from going to a destroyed stream.
            unit_test_log.set_stream(std::cout);
            EXPECT_EQ(buffer.calls, c.expected);
        }
    });
}

// Groups digits by threes with a comma.
struct grouping_by_threes : std::numpunct<char> {
    // A locale built from this facet owns it and deletes it with its last user, so the tests
    // create it with new and never free it.
    char do_thousands_sep() const override { return ','; }
    // The string holds the character with value 3, not the digit '3', whose code 51 would be taken
    // as a group size. The last group size repeats, so 1234567 becomes 1,234,567.
    std::string do_grouping() const override { return "\3"; }
};

// Here set changes the stream before the formatter is used, and write then produces the line that
// has to show the effect.
struct stream_settings_case {
    char const* what;
    std::function<void(std::ostream&)> set;
    std::function<void(compiler_log_formatter&, std::ostream&)> write;
    char const* expected;
};

// Takes the line number as a parameter because it is the number in the entry on which base and
// digit grouping can be seen.
void write_error_entry_at(compiler_log_formatter& f, std::ostream& os, unsigned long line) {
    log_entry_data entry;
    entry.file_name = "dir/f.cpp";
    entry.line_number = line;
    f.log_entry_start(os, entry, unit_test_log_formatter::entry_error);
    f.log_entry_value(os, "v");
    f.log_entry_finish(os);
}

// The lines are composed in memory, but the stream's settings act on them as they do on the
// stream itself: a field width pads the first formatted piece, numbers follow the base and the
// locale.
TEST(compiler_log_formatter, the_streams_settings_act_on_a_line_as_on_the_stream_itself) {
    using F = compiler_log_formatter;
    using S = std::ostream;
    auto const entry_at_42 = [](F& f, S& os) { write_error_entry_at(f, os, 42); };
    // The file name passes through unpadded, and the opening parenthesis is the first piece to
    // take the width: at 12 it gets eleven stars in front, and left-adjusted at 4 it gets three
    // dots behind. On a unit line the 14 characters of "Entering test " take it, so a width of 16
    // gives two dashes. In octal 1500 reads 2734, as the base applies to the testing time too. The
    // failed stream shows neither text nor a flush mark.
    stream_settings_case const cases[] = {
        {"width and fill pad the first formatted piece",
         [](S& os) { os << std::setw(12) << std::setfill('*'); }, entry_at_42,
         "dir/f.cpp***********(42): error in \"t1\": v\n|"},
        {"left adjustment", [](S& os) { os << std::left << std::setw(4) << std::setfill('.'); }, entry_at_42,
         "dir/f.cpp(...42): error in \"t1\": v\n|"},
        {"hexadecimal line", [](S& os) { os << std::hex << std::showbase; }, entry_at_42,
         "dir/f.cpp(0x2a): error in \"t1\": v\n|"},
        {"grouping locale",
         [](S& os) { os.imbue(std::locale(std::locale::classic(), new grouping_by_threes)); },
         [](F& f, S& os) { write_error_entry_at(f, os, 1234567); },
         "dir/f.cpp(1,234,567): error in \"t1\": v\n|"},
        {"width on a unit line", [](S& os) { os << std::setw(16) << std::setfill('-'); },
         [](F& f, S& os) { f.test_unit_start(os, framework::current_test_case()); },
         "--Entering test case \"t1\"\n|"},
        {"octal testing time", [](S& os) { os << std::oct; },
         [](F& f, S& os) { f.test_unit_finish(os, framework::current_test_case(), 1500); },
         "Leaving test case \"t1\"; testing time: 2734mks\n|"},
        {"width on an exception", [](S& os) { os.width(18); },
         [](F& f, S& os) { f.log_exception(os, log_checkpoint_data(), "boom"); },
         "unknown location                 (0): fatal error in \"t1\": boom\n|"},
        {"a failed stream gets nothing", [](S& os) { os.setstate(std::ios_base::failbit); }, entry_at_42, ""},
    };
    inside_case("t1", [&] {
        for (stream_settings_case const& c : cases) {
            SCOPED_TRACE(c.what);
            flush_marking_buffer buffer;
            std::ostream os(&buffer);
            c.set(os);
            compiler_log_formatter f;
            c.write(f, os);
            EXPECT_EQ(buffer.text, c.expected);
        }
    });
}

// The width left on the stream must match what direct output would leave: 0 after a unit line,
// whose first piece uses it, but still 12 after the start of a message entry or after a line that
// a bad stream refused.
TEST(compiler_log_formatter, a_field_width_used_up_by_a_line_is_used_up_on_the_stream) {
    inside_case("t1", [] {
        flush_marking_buffer buffer;
        std::ostream os(&buffer);
        compiler_log_formatter f;
        os.width(12);
        f.test_unit_start(os, framework::current_test_case());
        EXPECT_EQ(os.width(), 0);
        os.width(12);
        log_entry_data entry;
        f.log_entry_start(os, entry, unit_test_log_formatter::entry_message);
        EXPECT_EQ(os.width(), 12) << "a message entry formats nothing";
        f.log_entry_finish(os);
        // clear replaces the whole state, leaving exactly badbit set. The last check then shows
        // that the formatter has not reset the error.
        os.clear(std::ios_base::badbit);
        f.test_unit_start(os, framework::current_test_case());
        EXPECT_EQ(os.width(), 12) << "a failed stream keeps its width";
        EXPECT_TRUE(os.bad());
    });
}

// A derived prefix writes to the composing stream, sees the real stream's settings and leaves its
// own changes of them on the real stream, as it did when it wrote to that stream directly.
class hex_location_formatter : public compiler_log_formatter {
public:
    // Starts at a value that the test never sets as a width, so a prefix that was never called
    // cannot pass for one that saw the right width.
    std::streamsize width_seen = -1;

protected:
    void print_prefix(std::ostream& os, const_string file_name, unsigned int line_number) override {
        // Has to be read before the first insertion, which resets the width to 0.
        width_seen = os.width();
        // The base is deliberately left at hexadecimal afterwards, so that the test can look for
        // it on the real stream.
        os << '<' << std::hex << line_number << '@' << file_name << "> ";
    }
};

TEST(compiler_log_formatter, a_derived_prefix_composes_with_the_streams_settings_and_leaves_its_own) {
    flush_marking_buffer buffer;
    std::ostream os(&buffer);
    hex_location_formatter f;
    inside_case("t1", [&] {
        os << std::setw(3) << std::setfill('_');
        write_error_entry_at(f, os, 255);
    });
    EXPECT_EQ(f.width_seen, 3);
    // The width of 3 goes to '<', the first thing the prefix writes, giving two underscores, and
    // 255 appears as ff.
    EXPECT_EQ(buffer.text, "__<ff@dir/f.cpp> error in \"t1\": v\n|");
    EXPECT_EQ(os.flags() & std::ios_base::basefield, std::ios_base::hex);
    EXPECT_EQ(os.width(), 0);
}

TEST(compiler_log_formatter, an_entry_left_unfinished_comes_out_before_whatever_the_formatter_writes_next) {
    using F = compiler_log_formatter;
    using S = std::ostream;
    // Starts an entry and gives it a value but never finishes it, which leaves text pending in the
    // formatter for the next call to deal with.
    auto const unfinished = [](F& f, S& os) {
        log_entry_data entry;
        entry.file_name = "f.cpp";
        entry.line_number = 1;
        f.log_entry_start(os, entry, unit_test_log_formatter::entry_info);
        f.log_entry_value(os, "v");
    };
    // The pending text comes out as it stands, with no newline or flush of its own, so the next
    // line continues directly after "v" and the only flush is that of the later call. The
    // announcement and the end of the log bring none. log_finish writes nothing itself, so its row
    // shows the pending text alone. Values sent without a start are still collected, and finishing
    // them ends the line and flushes.
    line_case const cases[] = {
        {"a unit line",
         [&](F& f, S& os) {
             unfinished(f, os);
             f.test_unit_start(os, framework::current_test_case());
         },
         "f.cpp(1): info: vEntering test case \"t1\"\n|"},
        {"the next entry",
         [&](F& f, S& os) {
             unfinished(f, os);
             write_entry(f, os, unit_test_log_formatter::entry_message);
         },
         "f.cpp(1): info: vcheck x\n|"},
        {"the announcement",
         [&](F& f, S& os) {
             unfinished(f, os);
             f.log_start(os, 2);
         },
         "f.cpp(1): info: vRunning 2 test cases...\n"},
        {"the end of the log",
         [&](F& f, S& os) {
             unfinished(f, os);
             f.log_finish(os);
         },
         "f.cpp(1): info: v"},
        {"a value without a started entry",
         [](F& f, S& os) {
             f.log_entry_value(os, "a");
             f.log_entry_value(os, "b");
             f.log_entry_finish(os);
         },
         "ab\n|"},
    };
    inside_case("t1", [&] {
        for (line_case const& c : cases) {
            SCOPED_TRACE(c.what);
            flush_marking_buffer buffer;
            std::ostream os(&buffer);
            compiler_log_formatter f;
            c.write(f, os);
            EXPECT_EQ(buffer.text, c.expected);
        }
    });
}
