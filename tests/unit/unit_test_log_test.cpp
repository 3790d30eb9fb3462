// The log core, observed through a formatter that records every call it receives.

#include <orvel/test/context.hpp>
#include <orvel/test/detail/passed_check_log.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>

#include "support/allocation_counter.hpp"
#include "support/recording_buffers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <locale>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvel::unit_test;
using orvel::execution_error;
using orvel::execution_exception;

// Writes one line per call into a shared list, with the stream's integer base and width as they
// were at the call.
class recording_formatter : public unit_test_log_formatter {
public:
    // The list is held by reference, so it must outlive the formatter. The fixture below ensures
    // that by giving the log another formatter in TearDown, before its `calls` member is
    // destroyed.
    explicit recording_formatter(std::vector<std::string>& calls) : calls_(calls) {}

    // The case count is the argument given to test_start, so test_start(3) is recorded as
    // "log_start 3".
    void log_start(std::ostream&, unsigned long case_count) override {
        add("log_start " + std::to_string(case_count));
    }
    void log_finish(std::ostream&) override { add("log_finish"); }
    void log_build_info(std::ostream&) override { add("log_build_info"); }
    void test_unit_start(std::ostream& os, test_unit const& tu) override {
        add("unit_start " + tu.unit_name + format_of(os));
    }
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override {
        add("unit_finish " + tu.unit_name + " " + std::to_string(duration) + format_of(os));
    }
    void test_unit_skipped(std::ostream&, test_unit const& tu) override {
        add("unit_skipped " + tu.unit_name);
    }
    void log_exception(std::ostream& os, log_checkpoint_data const& cp, const_string reason) override {
        add("exception " + reason.to_string<std::string>() + " [" + cp.file_name + ":" +
            std::to_string(cp.line_number) + " " + cp.message_text + "]" + format_of(os));
    }
    // Kind and level are recorded as bare numbers. An error at f.cpp:12 gives "entry_start 3
    // f.cpp:12 level 4", where 3 is the kind and 4 the level, so renumbering either enumeration
    // breaks the expected strings.
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) override {
        add("entry_start " + std::to_string(kind) + " " + entry.file_name.to_string<std::string>() + ":" +
            std::to_string(entry.line_number) + " level " + std::to_string(entry.entry_level) +
            format_of(os));
    }
    // Besides recording the fragment, this writes it to the stream, so a test can check through
    // `output` where the text went as well as which calls were made.
    void log_entry_value(std::ostream& os, const_string fragment) override {
        add("value " + fragment.to_string<std::string>());
        os << fragment;
    }
    void log_entry_finish(std::ostream&) override { add("entry_finish"); }

private:
    // Names only what differs from a fresh stream and returns an empty string otherwise, so
    // expected strings need a suffix only when a format leaks through. Hex with width 7 and
    // precision 3 gives " hex width 7 precision 3"; a plain stream gives nothing. Octal is not
    // reported.
    static std::string format_of(std::ostream& os) {
        std::string text;
        if ((os.flags() & std::ios_base::basefield) == std::ios_base::hex)
            text += " hex";
        if (os.width() != 0)
            text += " width " + std::to_string(os.width());
        // 6 is the precision a newly initialised standard stream has.
        if (os.precision() != 6)
            text += " precision " + std::to_string(os.precision());
        return text;
    }
    void add(std::string call) { calls_.push_back(std::move(call)); }

    std::vector<std::string>& calls_;
};

using calls_t = std::vector<std::string>;

// Sends the log to a string through a recording formatter and puts the initial state back after.
class log_core : public ::testing::Test {
protected:
    void SetUp() override {
        // Ending any entry left over from an earlier test has to come first, because the log
        // ignores a new stream or threshold while an entry is open.
        unit_test_log << log::end();
        unit_test_log.set_stream(output);
        // The fixture keeps no pointer to the formatter and never deletes it; the log is handed
        // the object.
        unit_test_log.set_formatter(new recording_formatter(calls));
        unit_test_log.set_threshold_level(level_success);
        clear_checkpoint();
        // This must follow clear_checkpoint, which itself records a "unit_finish t1 0" line that
        // no test expects.
        calls.clear();
    }

    // The order matters. The open entry is ended so the settings take effect, the checkpoint is
    // cleared while the log still writes to `output`, and only then do std::cout and the plain
    // format come back. Clearing later would put a unit line on std::cout. After this the log no
    // longer refers to `output` or `calls`, which are about to be destroyed.
    void TearDown() override {
        unit_test_log << log::end();
        clear_checkpoint();
        unit_test_log.set_threshold_level(level_error);
        unit_test_log.set_stream(std::cout);
        unit_test_log.set_format(output_plain);
    }

    // The only way the log forgets a checkpoint is a unit finish written at test_suite level.
    void clear_checkpoint() {
        // The caller's threshold is put back at the end, so this can be used in the middle of a
        // test. It still leaves a "unit_finish t1 0" call in the list, which the caller has to
        // clear or allow for.
        log_level const saved = unit_test_log.threshold_level();
        unit_test_log.set_threshold_level(level_test_suite);
        unit_test_log.test_unit_finish(some_case(), 0);
        unit_test_log.set_threshold_level(saved);
    }

    // Created on first use and kept for the rest of the run, so the reference stays valid from one
    // test to the next.
    static test_case& some_case() {
        static test_case* const tc = new test_case("t1", callback0<ut_detail::unused>([] {}));
        return *tc;
    }

    static test_suite& some_suite() {
        static test_suite* const ts = new test_suite("s1");
        return *ts;
    }

    // What the next exception report would name as the last checkpoint.
    std::string reported_checkpoint() {
        // Works by reporting a dummy exception at the lowest threshold and reading back the call
        // it caused. The threshold and the list are then restored, so the probe leaves no trace in
        // `calls`. Use it with no entry open: the threshold change would be ignored, and the
        // "entry_finish" recorded first would be dropped with the report.
        log_level const saved = unit_test_log.threshold_level();
        unit_test_log.set_threshold_level(level_success);
        std::size_t const before = calls.size();
        unit_test_log.exception_caught(execution_exception(orvel::error_cpp_exception, "x"));
        unit_test_log.set_threshold_level(saved);
        // An empty string means that no call was recorded at all, which differs from the "[:0 ]"
        // of a cleared checkpoint.
        std::string report = calls.size() > before ? calls.back() : "";
        // Cutting back to the old size removes everything the probe added, not just its last line.
        calls.resize(before);
        return report;
    }

    // Writes one complete entry through the step-by-step protocol. The default place f.cpp:12 is
    // the one the expected strings of the level table use.
    static void entry(log_level l, std::initializer_list<char const*> values, char const* file = "f.cpp",
                      unsigned long line = 12) {
        unit_test_log << log::begin() << log::file(file) << log::line(line) << l;
        // Each value is its own statement. The entry stays open between them because the plain <<
        // form ends it only at log::end.
        for (char const* v : values)
            unit_test_log << const_string(v);
        unit_test_log << log::end();
    }

    std::ostringstream output;
    calls_t calls;
};

TEST_F(log_core, an_entry_opens_at_its_first_written_value_and_ends_once) {
    unit_test_log.set_threshold_level(level_warning);
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(12) << level_error;
    // Place and level are merely remembered at this point; the formatter hears of the entry when
    // there is something to write.
    EXPECT_TRUE(calls.empty());
    // The empty value neither opens the entry nor is passed on, so the start is followed directly
    // by "value a".
    unit_test_log << const_string("") << const_string("a");
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:12 level 4", "value a"}));
    // The second log::end finds no open entry and must not produce another "entry_finish".
    unit_test_log << const_string("b") << const_string("") << log::end() << log::end();
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:12 level 4", "value a", "value b", "entry_finish"}));
    EXPECT_EQ(output.str(), "ab");
}

TEST_F(log_core, entry_levels_map_to_kinds_and_the_threshold_decides) {
    // A null `start` means that the pair of level and threshold must write nothing.
    struct row {
        log_level level;
        log_level threshold;
        char const* start;
    };
    // The rows pin the numbering as well as the filter: a level is written when it is at or above
    // the threshold. Error, cpp_exception and system_error keep their own levels 4, 5 and 6 but
    // share kind 3, while fatal_error alone gives kind 4.
    row const rows[] = {
        {level_success, level_success, "entry_start 0 f.cpp:12 level 0"},
        {level_success, level_test_suite, nullptr},
        {level_message, level_message, "entry_start 1 f.cpp:12 level 2"},
        {level_warning, level_message, "entry_start 2 f.cpp:12 level 3"},
        {level_warning, level_error, nullptr},
        {level_error, level_error, "entry_start 3 f.cpp:12 level 4"},
        {level_cpp_exception, level_error, "entry_start 3 f.cpp:12 level 5"},
        {level_system_error, level_system_error, "entry_start 3 f.cpp:12 level 6"},
        {level_fatal_error, level_fatal_error, "entry_start 4 f.cpp:12 level 7"},
        {level_fatal_error, level_nothing, nullptr},
        {level_error, level_fatal_error, nullptr},
        // Levels without a kind never write anything, at any threshold.
        {level_test_suite, level_success, nullptr},
        {level_nothing, level_success, nullptr},
        {level_nothing, level_nothing, nullptr},
        {level_invalid, level_invalid, nullptr},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << ", threshold " << r.threshold);
        calls.clear();
        // An invalid threshold is ignored, so without this reset the last row would run under the
        // level_nothing left by the row before it. With it, that row tests level_invalid against
        // the most permissive threshold.
        unit_test_log.set_threshold_level(level_success);
        unit_test_log.set_threshold_level(r.threshold);
        entry(r.level, {"a", "b"});
        // Written rows expect the full sequence of start, both values and end, so a level that
        // passes the filter for the start but not for its values would be caught.
        calls_t const expected = r.start ? calls_t{r.start, "value a", "value b", "entry_finish"} : calls_t{};
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(log_core, an_entry_begun_without_a_level_writes_nothing) {
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << const_string("a") << log::end();
    // The call form sets the level itself and needs no log::end. The threshold is still
    // level_success from SetUp, so it is the level, not the filter, that keeps this silent.
    unit_test_log(level_nothing) << const_string("b");
    EXPECT_TRUE(calls.empty());
}

TEST_F(log_core, an_entry_of_empty_values_writes_not_even_its_end) {
    // No start was ever written, so an end alone would leave the formatter with an unbalanced
    // pair.
    entry(level_error, {"", "", ""});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(output.str(), "");
}

TEST_F(log_core, settings_are_ignored_while_an_entry_is_open) {
    std::ostringstream other;
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_warning << const_string("a");
    // Each of these three would show if it took effect: the threshold would drop "b", the new
    // stream would receive it, and the XML formatter would leave `calls` without it.
    unit_test_log.set_threshold_level(level_fatal_error);
    unit_test_log.set_stream(other);
    unit_test_log.set_format(output_xml);
    unit_test_log << const_string("b") << log::end();
    EXPECT_EQ(calls, (calls_t{"entry_start 2 f.cpp:1 level 3", "value a", "value b", "entry_finish"}));
    EXPECT_EQ(output.str(), "ab");
    EXPECT_EQ(other.str(), "");
    // The changes are dropped, not held back until the entry ends, so the threshold is still the
    // one from SetUp.
    EXPECT_EQ(unit_test_log.threshold_level(), level_success);

    unit_test_log.set_threshold_level(level_fatal_error);
    EXPECT_EQ(unit_test_log.threshold_level(), level_fatal_error);
    // A warning is below level_fatal_error, so the count stays at the four calls of the first
    // entry.
    entry(level_warning, {"c"});
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(log_core, an_invalid_threshold_is_ignored) {
    unit_test_log.set_threshold_level(level_warning);
    // The earlier valid threshold survives; the invalid value neither replaces it nor resets it to
    // a default.
    unit_test_log.set_threshold_level(level_invalid);
    EXPECT_EQ(unit_test_log.threshold_level(), level_warning);
}

TEST_F(log_core, backslashes_in_file_names_become_slashes) {
    entry(level_error, {"a"}, "dir\\sub\\f.cpp", 3);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "entry_start 3 dir/sub/f.cpp:3 level 4");

    // A checkpoint takes its place from the last log::file and log::line, and these may be given
    // with no entry begun.
    unit_test_log << log::file("c:\\x\\y.cpp") << log::line(9) << log::checkpoint("here");
    EXPECT_EQ(reported_checkpoint(), "exception x [c:/x/y.cpp:9 here]");
    EXPECT_EQ(set_unix_slash('\\'), '/');
    EXPECT_EQ(set_unix_slash('a'), 'a');
}

TEST_F(log_core, the_entry_file_name_is_copied_when_it_is_given) {
    // The text given with log::file may be gone by the time the entry opens, or a later checkpoint
    // reads the place: a temporary name, then values in later statements.
    // The name is long enough to live on the heap, and the next string of its size takes its place.
    std::string const name = "old\\directory\\of\\a\\name\\too\\long\\for.cpp";
    // The temporary string dies at the end of this statement, while the entry opens only at the
    // first value two statements later. A log that kept just a pointer would then read freed
    // memory.
    unit_test_log << log::begin() << log::file(std::string(name)) << log::line(5) << level_error;
    // A string of the same size is likely to get the block just freed, so a kept pointer would
    // tend to show a row of x's instead of the old name by chance.
    std::string const reused(name.size(), 'x');
    unit_test_log << const_string("v");
    unit_test_log << const_string("w") << log::end();
    std::string const expected = "old/directory/of/a/name/too/long/for.cpp";
    EXPECT_EQ(calls[0], "entry_start 3 " + expected + ":5 level 4");
    unit_test_log << log::checkpoint("cp");
    EXPECT_EQ(reported_checkpoint(), "exception x [" + expected + ":5 cp]");
}

TEST_F(log_core, each_entry_and_checkpoint_names_its_file_as_it_reads_when_the_entry_opens) {
    // The normalised copy of the last name is kept; a name at the same address with the same
    // length may still have changed since.
    char name[] = "a\\f.cpp";
    entry(level_error, {"v"}, name, 1);
    entry(level_error, {"v"}, name, 2);
    name[0] = 'b';
    entry(level_error, {"v"}, name, 3);
    entry(level_error, {"v"}, "b/f.cpp", 4);
    entry(level_error, {"v"}, "f.cpp", 5);
    entry(level_error, {"v"}, "b/f.cpp", 6);
    std::string starts;
    // Cuts the place out of each start line. "entry_start", a space, a one-digit kind and a space
    // take 14 characters, so the place begins at index 14 and runs to the next space: "entry_start
    // 3 a/f.cpp:1 level 4" gives "a/f.cpp:1".
    for (std::string const& call : calls)
        if (call.compare(0, 11, "entry_start") == 0)
            starts += call.substr(14, call.find(' ', 14) - 14) + " ";
    EXPECT_EQ(starts, "a/f.cpp:1 a/f.cpp:2 b/f.cpp:3 b/f.cpp:4 f.cpp:5 b/f.cpp:6 ");

    unit_test_log << log::file(name) << log::line(7) << log::checkpoint("one");
    EXPECT_EQ(reported_checkpoint(), "exception x [b/f.cpp:7 one]");
    // The same change is tried on the checkpoint path, which opens no entry and so has to notice
    // the new text on its own.
    name[0] = 'c';
    unit_test_log << log::file(name) << log::line(8) << log::checkpoint("two");
    EXPECT_EQ(reported_checkpoint(), "exception x [c/f.cpp:8 two]");
}

TEST_F(log_core, begin_ends_the_open_entry_before_the_next_starts) {
    // There is no log::end here on purpose: the begin in the next statement has to supply the
    // "entry_finish" that appears between the two entries.
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error << const_string("a");
    unit_test_log << log::begin() << log::file("g.cpp") << log::line(2) << level_warning << const_string("b")
                  << log::end();
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:1 level 4", "value a", "entry_finish",
                              "entry_start 2 g.cpp:2 level 3", "value b", "entry_finish"}));
}

// What the checks use: begin_entry(file, line, level) is begin, file, line and level in one call,
// whatever the log holds when it is made.
TEST_F(log_core, begin_entry_does_what_begin_file_line_and_level_do) {
    // Static, so the site is still there for anything that refers to it after the loop has moved
    // on.
    static constexpr orvel::test_tools::tt_detail::check_site noted{orvel::test_tools::tt_detail::tl_check,
                                                                    "noted.cpp", 9, 3};
    enum before_it { nothing, an_open_entry, a_noted_passed_check, a_changed_format };
    for (before_it const before : {nothing, an_open_entry, a_noted_passed_check, a_changed_format}) {
        SCOPED_TRACE(before);
        // Indexed by `in_one_call`: slot 0 holds what the four separate operations gave, slot 1
        // what begin_entry gave from the same starting state.
        std::string seen[2];
        for (bool const in_one_call : {false, true}) {
            calls.clear();
            output.str("");
            if (before == an_open_entry)
                unit_test_log << log::begin() << log::file("open.cpp") << log::line(1) << level_error
                              << const_string("left open");
            if (before == a_noted_passed_check)
                orvel::unit_test::ut_detail::passed_check_log::take(noted, true);
            // The start call records the stream's format, so if one way restored it and the other
            // did not, the two texts would differ by " hex width 6".
            if (before == a_changed_format)
                output << std::hex << std::setw(6);
            if (in_one_call)
                unit_test_log.begin_entry("dir\\b.cpp", 7, level_warning);
            else
                unit_test_log << log::begin() << log::file("dir\\b.cpp") << log::line(7) << level_warning;
            unit_test_log << const_string("v") << log::end();
            for (std::string const& call : calls)
                seen[in_one_call] += call + "\n";
            // The written text and the reported checkpoint are compared along with the calls, so a
            // difference in what the log remembers shows even if both ways write the same entry.
            seen[in_one_call] += output.str() + "\n" + reported_checkpoint();
        }
        EXPECT_EQ(seen[1], seen[0]);
        // Equality alone would also hold if both ways wrote nothing. This shows that the entry was
        // written, with the backslash turned into a slash.
        EXPECT_NE(seen[1].find("entry_start 2 dir/b.cpp:7 level 3"), std::string::npos);
    }
}

TEST_F(log_core, the_last_collector_of_an_expression_ends_the_entry) {
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1);
    // The call form returns a collector that is passed along the << chain. The entry ends when the
    // last one goes away at the end of the full expression, so the empty value in the middle must
    // not end it early.
    unit_test_log(level_warning) << const_string("a") << const_string("") << const_string("b");
    EXPECT_EQ(calls, (calls_t{"entry_start 2 f.cpp:1 level 3", "value a", "value b", "entry_finish"}));

    calls.clear();
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(2);
    // Setting a checkpoint inside the chain must hand the collector on, or "c" would fall outside
    // the entry.
    unit_test_log(level_error) << log::checkpoint("cp") << const_string("c");
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:2 level 4", "value c", "entry_finish"}));
    EXPECT_EQ(reported_checkpoint(), "exception x [f.cpp:2 cp]");
}

TEST_F(log_core, begin_restores_the_format_the_stream_had_when_it_was_set) {
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error;
    // Changed after begin but before the first value. The entry opens only at that value, so its
    // start line still sees this format; the next begin is what undoes it.
    output << std::hex << std::setprecision(3) << std::setw(7);
    unit_test_log << const_string("a") << log::end();
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(2) << level_error << const_string("b")
                  << log::end();
    EXPECT_EQ(calls[0], "entry_start 3 f.cpp:1 level 4 hex width 7 precision 3");
    // Index 3 is the start of the second entry, as the first one took three calls. The line has no
    // format suffix because begin restored the stream.
    EXPECT_EQ(calls[3], "entry_start 3 f.cpp:2 level 4");
}

TEST_F(log_core, unit_lines_and_exceptions_are_written_in_the_stream_s_own_format) {
    output << std::hex << std::setw(4);
    unit_test_log.set_threshold_level(level_test_suite);
    unit_test_log.test_unit_start(some_case());
    // The format is spoiled again before each call, so all three operations have to restore it
    // themselves and cannot rely on the one before.
    output << std::hex;
    unit_test_log.exception_caught(execution_exception(orvel::error_cpp_exception, "e"));
    output << std::setprecision(2);
    unit_test_log.test_unit_finish(some_case(), 1000);
    // None of the three lines carries a suffix, and the duration reads 1000 although the stream
    // had been set to hex.
    EXPECT_EQ(calls, (calls_t{"unit_start t1", "exception e [:0 ]", "unit_finish t1 1000"}));
}

TEST_F(log_core, replacing_the_stream_writes_back_the_old_stream_s_format) {
    std::ostringstream other;
    output << std::hex;
    unit_test_log.set_stream(other);
    // `output` was taken over in SetUp with its default decimal base, so the hex set afterwards
    // must be gone once the log lets go of it.
    EXPECT_NE(output.flags() & std::ios_base::hex, std::ios_base::hex);
    other << std::hex;
    // Going back the other way checks that the format is saved anew for each stream and not just
    // for the first.
    unit_test_log.set_stream(output);
    EXPECT_NE(other.flags() & std::ios_base::hex, std::ios_base::hex);
}

TEST_F(log_core, unit_lines_are_written_only_up_to_test_suite_level) {
    for (log_level threshold : {level_success, level_test_suite, level_message, level_nothing}) {
        SCOPED_TRACE(threshold);
        calls.clear();
        unit_test_log.set_threshold_level(threshold);
        unit_test_log.test_unit_start(some_suite());
        unit_test_log.test_unit_skipped(some_case());
        unit_test_log.test_unit_finish(some_suite(), 0);
        // The comparison relies on the numeric order of the levels: success is 0 and test_suite is
        // 1, so these two write unit lines, while message at 2 and level_nothing above it do not.
        calls_t const expected = threshold <= level_test_suite
                                     ? calls_t{"unit_start s1", "unit_skipped t1", "unit_finish s1 0"}
                                     : calls_t{};
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(log_core, unit_lines_and_exceptions_end_the_open_entry_first) {
    unit_test_log.set_threshold_level(level_test_suite);
    // This entry and the two below have no log::end, so each "entry_finish" in the expected list
    // comes from the unit line or exception that follows.
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error << const_string("a");
    unit_test_log.test_unit_start(some_case());
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(2) << level_error << const_string("b");
    unit_test_log.exception_caught(execution_exception(orvel::error_system, "sig"));
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(3) << level_error << const_string("c");
    unit_test_log.test_unit_finish(some_case(), 7);
    // The exception reports "[:0 ]" even though entries gave files and lines: a place becomes a
    // checkpoint only through log::checkpoint.
    EXPECT_EQ(calls,
              (calls_t{"entry_start 3 f.cpp:1 level 4", "value a", "entry_finish", "unit_start t1",
                       "entry_start 3 f.cpp:2 level 4", "value b", "entry_finish", "exception sig [:0 ]",
                       "entry_start 3 f.cpp:3 level 4", "value c", "entry_finish", "unit_finish t1 7"}));
}

TEST_F(log_core, start_forgets_an_open_entry_and_finish_does_not_end_it) {
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error << const_string("a");
    unit_test_log.test_start(3);
    // test_start has already dropped the entry, so this end has nothing to finish and no
    // "entry_finish" appears anywhere in the expected list.
    unit_test_log << log::end();
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(2) << level_error << const_string("b");
    // Nothing ends entry "b" within the test; the log::end in TearDown deals with whatever is
    // still open.
    unit_test_log.test_finish();
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:1 level 4", "value a", "log_start 3",
                              "entry_start 3 f.cpp:2 level 4", "value b", "log_finish"}));
}

TEST_F(log_core, start_and_finish_are_written_at_every_threshold) {
    // Even level_nothing, which silences entries, unit lines and exceptions, does not hold back
    // the frame around the whole log.
    unit_test_log.set_threshold_level(level_nothing);
    unit_test_log.test_start(0);
    unit_test_log.test_finish();
    EXPECT_EQ(calls, (calls_t{"log_start 0", "log_finish"}));
}

TEST_F(log_core, the_checkpoint_is_cleared_only_by_a_unit_finish_that_is_written) {
    struct row {
        log_level threshold;
        char const* reported;
    };
    row const rows[] = {
        {level_success, "exception x [:0 ]"},
        {level_test_suite, "exception x [:0 ]"},
        {level_message, "exception x [cp.cpp:4 step]"},
        {level_error, "exception x [cp.cpp:4 step]"},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.threshold);
        // Rows leave their checkpoint behind when the finish is not written, so it is cleared here
        // to make each report come from its own row.
        clear_checkpoint();
        unit_test_log.set_threshold_level(r.threshold);
        unit_test_log << log::file("cp.cpp") << log::line(4) << log::checkpoint("step");
        unit_test_log.test_unit_finish(some_case(), 0);
        // The probe lowers the threshold for itself, so the exception is reported even in the
        // level_error row.
        EXPECT_EQ(reported_checkpoint(), r.reported);
    }
}

TEST_F(log_core, a_checkpoint_writes_nothing_and_keeps_the_entry_open) {
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error << const_string("a");
    // "b" has to join the entry that "a" opened, with no second start line and no trace of the
    // checkpoint among the calls.
    unit_test_log << log::checkpoint("cp") << const_string("b") << log::end();
    EXPECT_EQ(calls, (calls_t{"entry_start 3 f.cpp:1 level 4", "value a", "value b", "entry_finish"}));
}

TEST_F(log_core, exceptions_are_written_by_the_level_of_their_code) {
    struct row {
        execution_error code;
        log_level threshold;
        bool written;
    };
    // Codes fall into three groups: general and cpp_exception count as level_cpp_exception, system
    // and timeout as level_system_error, and the two fatal codes as level_fatal_error. Most rows
    // use the threshold equal to the level, and the false ones a threshold just too high.
    row const rows[] = {
        {orvel::error_general, level_cpp_exception, true},
        {orvel::error_cpp_exception, level_cpp_exception, true},
        {orvel::error_cpp_exception, level_system_error, false},
        {orvel::error_system, level_system_error, true},
        {orvel::error_timeout, level_system_error, true},
        {orvel::error_timeout, level_fatal_error, false},
        {orvel::error_general_fatal, level_fatal_error, true},
        {orvel::error_system_fatal, level_fatal_error, true},
        {orvel::error_system_fatal, level_nothing, false},
        {orvel::error_cpp_exception, level_success, true},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << ", threshold " << r.threshold);
        calls.clear();
        unit_test_log.set_threshold_level(r.threshold);
        unit_test_log.exception_caught(execution_exception(r.code, "why"));
        EXPECT_EQ(calls, r.written ? calls_t{"exception why [:0 ]"} : calls_t{});
    }
}

TEST_F(log_core, test_is_aborted_is_a_message_entry) {
    for (log_level threshold : {level_success, level_message, level_warning}) {
        SCOPED_TRACE(threshold);
        calls.clear();
        unit_test_log.set_threshold_level(threshold);
        unit_test_log.test_aborted();
        // The place in the expected line is the log's own source file and line, not the test's,
        // and has to match exactly.
        calls_t const expected = threshold <= level_message
                                     ? calls_t{"entry_start 1 orvel/test/impl/unit_test_log.ipp:161 level 2",
                                               "value Test is aborted", "entry_finish"}
                                     : calls_t{};
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(log_core, unit_aborts_and_assertion_results_write_nothing) {
    // The threshold is level_success here, so these stay silent because they write nothing, not
    // because they are filtered.
    unit_test_log.test_unit_aborted(some_case());
    unit_test_log.assertion_result(true);
    unit_test_log.assertion_result(false);
    EXPECT_TRUE(calls.empty());
}

// The fast path of a passing check must leave the log exactly as the full protocol would.
// An error entry written inside `levels` nested contexts, "level 1" the outermost.
void fail_within_contexts(int level, int levels) {
    // With levels = 2 the calls run for level 1, level 2 and then 3, which is past the end and
    // writes the entry while both contexts are still in scope.
    if (level > levels) {
        unit_test_log << log::begin() << log::file("f.cpp") << log::line(3) << level_error
                      << const_string("deep") << log::end();
        return;
    }
    // Recursion gives every context its own stack frame, so all of them are alive together when
    // the innermost call writes. In a loop each would end with its iteration.
    ORVEL_CONTEXT("level " << level);
    fail_within_contexts(level + 1, levels);
}

// Records the context lines of each entry as well.
class context_recording_formatter : public recording_formatter {
public:
    // The base keeps its reference private, so a second one to the same list is stored here.
    // Context lines then land in order among the calls the base records.
    explicit context_recording_formatter(calls_t& calls) : recording_formatter(calls), calls_(calls) {}
    void log_entry_context(std::ostream&, const_string text) override {
        calls_.push_back("context " + text.to_string<std::string>());
    }

private:
    calls_t& calls_;
};

TEST_F(log_core, of_more_than_64_nested_contexts_the_64_innermost_are_written_outermost_first) {
    unit_test_log.set_formatter(new context_recording_formatter(calls));
    // These depths lie just below, at, just above and well beyond the limit of 64.
    for (int const levels : {63, 64, 65, 100}) {
        SCOPED_TRACE(levels);
        calls.clear();
        fail_within_contexts(1, levels);
        calls_t expected = {"entry_start 3 f.cpp:3 level 4", "value deep"};
        // Beyond 64 the outermost contexts are the ones dropped: 65 levels start at 65 - 63 = 2
        // and 100 levels at 37, which leaves 64 lines each time.
        for (int level = levels > 64 ? levels - 63 : 1; level <= levels; ++level)
            expected.push_back("context level " + std::to_string(level));
        // Contexts are written after the values and before the end of the entry, hence the place
        // of this line.
        expected.push_back("entry_finish");
        EXPECT_EQ(calls, expected);
    }
}

class unwritten_entry_equivalence : public log_core {
protected:
    // Runs `steps` once with the full protocol of an entry whose values all fall below the
    // threshold, once with unwritten_entry, and returns both recordings.
    template <typename Steps>
    std::pair<calls_t, calls_t> both_ways(Steps steps) {
        // Index 0 is the full protocol and index 1 the short call. The second run starts with
        // whatever threshold the first left, so `steps` has to set its own at the beginning, above
        // level_success.
        calls_t results[2];
        std::string outputs[2];
        for (int way = 0; way < 2; ++way) {
            output.str("");
            calls.clear();
            clear_checkpoint();
            // The second clear removes the unit line that clear_checkpoint has just recorded.
            calls.clear();
            // `steps` receives the passing check as a callable and decides where it falls, so the
            // same surrounding code runs around both ways.
            steps([way] {
                if (way == 0)
                    unit_test_log << log::begin() << log::file("dir\\p.cpp") << log::line(77) << level_success
                                  << const_string("check ") << const_string("x") << const_string(" passed")
                                  << log::end();
                else
                    unit_test_log.unwritten_entry("dir\\p.cpp", 77, level_success);
            });
            results[way] = calls;
            outputs[way] = output.str();
        }
        // The stream text is compared here for every caller, and only the recorded calls are
        // returned. Callers must still check them against a literal list, since two equal
        // recordings could both be wrong.
        EXPECT_EQ(outputs[0], outputs[1]);
        return {results[0], results[1]};
    }
};

TEST_F(unwritten_entry_equivalence, an_open_entry_is_ended) {
    auto const ways = both_ways([](auto passing_check) {
        unit_test_log.set_threshold_level(level_message);
        unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error
                      << const_string("a");
        passing_check();
        // If the check had left the entry open, "after" would have joined it. Instead it belongs
        // to the check's level_success place, which is below level_message, and so is not written.
        unit_test_log << const_string("after") << log::end();
    });
    EXPECT_EQ(ways.first, ways.second);
    EXPECT_EQ(ways.first, (calls_t{"entry_start 3 f.cpp:1 level 4", "value a", "entry_finish"}));
}

TEST_F(unwritten_entry_equivalence, the_stream_format_is_restored) {
    auto const ways = both_ways([this](auto passing_check) {
        unit_test_log.set_threshold_level(level_warning);
        output << std::hex << std::setw(5) << std::setprecision(2);
        passing_check();
        // This takes effect because the check wrote nothing and so opened no entry. The next value
        // can then open one and show what the check left behind.
        unit_test_log.set_threshold_level(level_success);
        unit_test_log << const_string("v") << log::end();
    });
    EXPECT_EQ(ways.first, ways.second);
    // The value after the check opens an entry with the check's place, level and restored format.
    EXPECT_EQ(ways.first, (calls_t{"entry_start 0 dir/p.cpp:77 level 0", "value v", "entry_finish"}));
}

TEST_F(unwritten_entry_equivalence, a_later_checkpoint_names_the_check_s_place) {
    auto const ways = both_ways([this](auto passing_check) {
        unit_test_log.set_threshold_level(level_error);
        passing_check();
        unit_test_log << log::checkpoint("after the check");
        // The probe cuts the list back before it returns, so its report is added afterwards and
        // becomes part of what the two ways are compared on.
        calls.push_back(reported_checkpoint());
    });
    EXPECT_EQ(ways.first, ways.second);
    EXPECT_EQ(ways.first, (calls_t{"exception x [dir/p.cpp:77 after the check]"}));
}

TEST_F(unwritten_entry_equivalence, neither_way_allocates_for_a_check_below_the_threshold) {
    unit_test_log.set_threshold_level(level_error);
    // Runs a name with a backslash and a checkpoint text through the log before the count is read,
    // so storage set up on first use is not charged to the loop.
    unit_test_log << log::file("warm\\up.cpp") << log::line(1) << log::checkpoint("warm up");
    unsigned long const before = test_support::allocation_count;
    for (int i = 0; i < 100; ++i) {
        unit_test_log << log::begin() << log::file("dir\\p.cpp") << log::line(77) << level_success
                      << const_string("check ") << const_string("x") << const_string(" passed") << log::end();
        unit_test_log.unwritten_entry("dir\\p.cpp", 78, level_success);
    }
    // The loop covers both ways, 100 times each, and one allocation anywhere in it is enough to
    // fail.
    EXPECT_EQ(test_support::allocation_count, before);
    EXPECT_TRUE(calls.empty());
}

// The log with its real formatters, writing into a buffer that marks every flush with '|'.
class log_text : public ::testing::Test {
protected:
    void SetUp() override {
        unit_test_log << log::end();
        unit_test_log.set_stream(os);
        // The real formatters replace whichever one an earlier test left, and the result is judged
        // by its text instead of by recorded calls.
        unit_test_log.set_format(output_plain);
        unit_test_log.set_threshold_level(level_success);
    }
    void TearDown() override {
        unit_test_log << log::end();
        unit_test_log.set_threshold_level(level_error);
        // `os` and `buffer` are members of the fixture, so the log has to be pointed elsewhere
        // before they are destroyed.
        unit_test_log.set_stream(std::cout);
        unit_test_log.set_format(output_plain);
    }

    // Leaves the entry begun but unopened; the caller supplies the values and the log::end.
    static void begin_info(char const* file, unsigned long line) {
        unit_test_log << log::begin() << log::file(file) << log::line(line) << level_success;
    }

    // Must be declared before `os`, which is constructed with its address and destroyed before it.
    test_support::flush_marking_buffer buffer;
    std::ostream os{&buffer};
};

// The text an entry's operations gave is written as if each had written it when called.
TEST_F(log_text, a_formatter_replaced_in_an_entry_continues_it) {
    begin_info("f.cpp", 3);
    unit_test_log << const_string("a");
    // Unlike a new stream, format or threshold, a new formatter is accepted while an entry is
    // open, and the rest of the entry goes to it without a second header.
    unit_test_log.set_formatter(new output::compiler_log_formatter);
    unit_test_log << const_string("b") << log::end();

    unit_test_log.set_format(output_xml);
    begin_info("g.cpp", 4);
    unit_test_log << const_string("x");
    unit_test_log.set_formatter(new output::compiler_log_formatter);
    unit_test_log << const_string("y") << log::end();
    // The second entry shows the hand-over: the XML formatter wrote the opening tag, but the
    // compiler formatter finishes the entry, so it ends in a newline and has no closing Info tag.
    EXPECT_EQ(buffer.text, "f.cpp(3): info: ab\n|<Info file=\"g.cpp\" line=\"4\">xy\n|");
}

TEST_F(log_text, the_xml_log_is_flushed_after_every_entry_and_unit_element) {
    unit_test_log.set_format(output_xml);
    test_case* const tc = new test_case("t1", callback0<ut_detail::unused>([] {}));
    unit_test_log.test_start(1);
    unit_test_log.test_unit_start(*tc);
    begin_info("f.cpp", 3);
    unit_test_log << const_string("v") << log::end();
    unit_test_log.test_unit_finish(*tc, 5);
    unit_test_log.test_finish();
    // Each '|' is one flush. They follow the opening and closing TestLog tags, the TestCase start,
    // the whole Info entry and the end of the TestCase, and none falls inside an entry.
    EXPECT_EQ(buffer.text, "<TestLog>|<TestCase name=\"t1\">|<Info file=\"f.cpp\" line=\"3\">v</Info>|"
                           "<TestingTime>5</TestingTime></TestCase>|"
                           "</TestLog>|");
}

// A stream left failed, with a grouping locale or a fill, by the code under test still gets the log's
// text with plain numbers, and is given back what it was left with.
TEST_F(log_text, a_spoiled_stream_still_gets_the_entry_and_keeps_its_state) {
    struct grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        // The character with value 3 asks for groups of three digits, so with this locale 1234
        // would normally print as 1,234.
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet, so nothing here deletes it.
    os.imbue(std::locale(std::locale::classic(), new grouping));
    os.fill('@');
    // With badbit set, ordinary << output to this stream would be refused, so the log has to get
    // its text through in spite of it.
    os.setstate(std::ios_base::badbit);
    begin_info("f.cpp", 1234);
    unit_test_log << const_string("v") << log::end();
    EXPECT_EQ(buffer.text, "f.cpp(1234): info: v\n|");
    EXPECT_TRUE(os.bad());
    EXPECT_EQ(os.fill(), '@');
    // The stream is returned to its usual state because the log goes on using it until TearDown.
    os.clear();
    os.imbue(std::locale::classic());
}

// Entries made on several threads at once come out whole, one per line, in every log format.
TEST_F(log_text, entries_from_several_threads_are_written_whole) {
    // The patterns below match a single digit for the thread, so this has to stay at 10 or less.
    constexpr int threads = 4;
    constexpr int entries = 500;
    for (output_format format : {output_plain, output_xml}) {
        // Text from the previous format would not match this round's pattern.
        buffer.text.clear();
        unit_test_log.set_format(format);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t] {
                std::string const file = "thread" + std::to_string(t) + ".cpp";
                for (int i = 0; i < entries; ++i) {
                    // The entry is spread over two statements, so other threads can run between
                    // its begin and its values. None of them may change its place or add to its
                    // text.
                    unit_test_log << log::begin() << log::file(file)
                                  << log::line(static_cast<unsigned long>(i)) << level_success;
                    unit_test_log << const_string("value ") << const_string(file) << log::end();
                }
            });
        // All workers must be done before the buffer is read, as nothing here guards it.
        for (std::thread& w : workers)
            w.join();
        // Group 2 is the thread digit in the entry's place and group 4 the one in its value, so
        // comparing them tells whether one entry mixes two threads. The trailing bar requires a
        // flush after every entry.
        std::regex const entry(
            format == output_plain
                ? "(thread([0-9])\\.cpp)\\(([0-9]+)\\): info: value thread([0-9])\\.cpp\\n\\|"
                : "<Info file=\"(thread([0-9])\\.cpp)\" line=\"([0-9]+)\">value "
                  "thread([0-9])\\.cpp</Info>\\|");
        int counts[threads] = {};
        std::string::const_iterator at = buffer.text.begin();
        std::smatch m;
        // match_continuous makes every match start exactly where the last one ended. The loop
        // therefore stops at the first stray or torn text instead of skipping over it, and `at`
        // shows where.
        while (std::regex_search(at, buffer.text.cend(), m, entry, std::regex_constants::match_continuous)) {
            EXPECT_EQ(m[2], m[4]) << "an entry holds text of two threads";
            ++counts[std::stoi(m[2])];
            at = m[0].second;
        }
        // On failure only the first 80 characters from that point are printed, enough to see the
        // broken entry.
        EXPECT_EQ(at, buffer.text.cend())
            << "not an entry: " << std::string(at, buffer.text.cend()).substr(0, 80);
        // Whole entries could still be lost, so each thread must account for all 500. The order in
        // which threads take turns is left open.
        for (int t = 0; t < threads; ++t)
            EXPECT_EQ(counts[t], entries) << "thread " << t;
    }
}

// A formatter that defines only what it must: the other operations write nothing, and a formatter
// that does not flush its lines gets no flush from the log.
class entries_only_formatter : public unit_test_log_formatter {
public:
    void log_exception(std::ostream& os, log_checkpoint_data const&, const_string reason) override {
        os << "exception " << reason << ';';
    }
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types) override {
        os << entry.line_number << ':';
    }
    void log_entry_value(std::ostream& os, const_string fragment) override { os << fragment; }
    void log_entry_finish(std::ostream& os) override { os << ';'; }
    // This is what tells the log to add no flush of its own after a record.
    bool flushes_lines() const override { return false; }
};

// A run of one case, at the test-suite level, as the log sees it: the case starts, makes an error
// entry at line 7 and an exception, is (when asked) reported skipped, and finishes.
void log_one_case(unit_test_log_formatter* formatter, bool skipped) {
    unit_test_log.set_formatter(formatter);
    // At this threshold the unit lines are offered to the formatter too, so what appears for them
    // depends on the formatter alone.
    unit_test_log.set_threshold_level(level_test_suite);
    test_case* const tc = new test_case("t1", callback0<ut_detail::unused>([] {}));
    unit_test_log.test_start(1);
    unit_test_log.test_unit_start(*tc);
    unit_test_log << log::begin() << log::file("f.cpp") << log::line(7) << level_error;
    unit_test_log << const_string("v") << log::end();
    unit_test_log.exception_caught(execution_exception(orvel::error_cpp_exception, "e"));
    if (skipped)
        unit_test_log.test_unit_skipped(*tc);
    unit_test_log.test_unit_finish(*tc, 5);
    unit_test_log.test_finish();
}

TEST_F(log_text, a_formatter_of_entries_alone_gets_nothing_else_and_no_flush) {
    log_one_case(new entries_only_formatter, true);
    // The start, skip and finish of the case leave no text because the inherited operations write
    // nothing, and no '|' appears because nobody flushed.
    EXPECT_EQ(buffer.text, "7:v;exception e;");
}

// A formatter that does not flush its lines but flushes the stream itself, at the end of an entry
// and after a unit's start, and leaves a fill of its own behind after each entry.
class self_flushing_formatter : public entries_only_formatter {
public:
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types) override {
        os << std::setw(4) << entry.line_number << ':';
    }
    void log_entry_finish(std::ostream& os) override {
        // The flush comes after the ';', so the mark has to appear right behind it in the buffer.
        os << ';' << std::flush;
        os.fill('*');
    }
    void test_unit_start(std::ostream& os, test_unit const& tu) override { os << tu.unit_name << std::flush; }
};

TEST_F(log_text, a_formatter_that_flushes_its_stream_gets_the_output_flushed_there) {
    log_one_case(new self_flushing_formatter, false);
    // Marks appear only where the formatter flushed, after the unit's name and after the entry.
    // The exception, whose inherited operation does not flush, ends without one.
    EXPECT_EQ(buffer.text, "t1|   7:v;|exception e;");
}

// Each record is composed with a blank fill, whatever fill the formatter left after the one before.
TEST_F(log_text, every_record_starts_with_a_blank_fill) {
    unit_test_log.set_formatter(new self_flushing_formatter);
    // The first entry cannot show a leftover fill. The second and third can, since each follows an
    // entry that ended by setting '*'.
    for (unsigned long line : {7ul, 8ul, 9ul}) {
        unit_test_log << log::begin() << log::file("f.cpp") << log::line(line) << level_error;
        unit_test_log << const_string("v") << log::end();
    }
    EXPECT_EQ(buffer.text, "   7:v;|   8:v;|   9:v;|");
    // What the formatter sets on the stream it is given must not remain on the user's stream
    // either.
    EXPECT_EQ(os.fill(), ' ');
}

} // namespace
