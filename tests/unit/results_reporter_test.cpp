/*
 * Checks which format operations the results reporter calls at each report level, how it takes
 * over and gives back formats and streams, and how the text reaches the stream. One group of tests
 * runs a fixed tree and compares the calls logged by a recording format; the other reads real
 * output from string streams or from a buffer that notes each piece it receives. Format, stream
 * and level are state of the reporter that outlasts a test. The reporter deletes a format when it
 * is replaced and touches the old stream when given a new one, so local streams and logs must be
 * swapped out while they still exist.
 */
#include "results_test_support.hpp"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace results_test;
using calls = std::vector<std::string>;

// A report format that records the operations the reporter calls, and whether it was deleted.
class recording_format : public results_reporter::format {
public:
    // Both references are used until the reporter deletes the format, the flag even in the
    // destructor, so their targets must outlive it.
    recording_format(calls& log, bool& deleted) : log_(log), deleted_(deleted) {}
    ~recording_format() override { deleted_ = true; }

    void results_report_start(std::ostream&) override { log_.push_back("open"); }
    void results_report_finish(std::ostream&) override { log_.push_back("close"); }
    void test_unit_report_start(test_unit const& tu, std::ostream&) override {
        log_.push_back("start " + tu.unit_name);
    }
    void test_unit_report_finish(test_unit const& tu, std::ostream&) override {
        log_.push_back("finish " + tu.unit_name);
    }
    void do_confirmation_report(test_unit const& tu, std::ostream&) override {
        log_.push_back("confirm " + tu.unit_name);
    }

private:
    calls& log_;
    bool& deleted_;
};

class reporter : public report_fixture {
protected:
    void SetUp() override {
        results_reporter::set_format(new recording_format(log, deleted));
        results_reporter::set_stream(sink);

        // The tree holds a plain case, a suite skipped because its dependency has not run, and a
        // suite that runs. It is run once here, and the tests only report on it.
        skipped_suite = make_suite("skipped", {make_case("hidden", [] {})});
        skipped_suite->depends_on(never_run_case());
        the_case = make_case("case", checks(1, 0));
        inner = make_suite("inner", {make_case("nested", [] {})});
        master = make_suite("master", {the_case, skipped_suite, inner});
        run(*master);
    }

    void TearDown() override {
        // The sink is a member of this fixture, so the reporter must let go of it before the
        // fixture is destroyed. The base class then replaces the recording format while log and
        // deleted are still alive.
        results_reporter::set_stream(std::cerr);
        report_fixture::TearDown();
    }

    calls made(report_level level, test_unit const& tu) {
        // Emptying the log first limits the returned copy to the calls of this one report, so a
        // test can ask for several in a row.
        log.clear();
        results_reporter::make_report(level, tu.identifier);
        return log;
    }

    std::ostringstream sink;
    calls log;
    bool deleted = false;
    test_suite* skipped_suite = nullptr;
    test_case* the_case = nullptr;
    test_suite* inner = nullptr;
    test_suite* master = nullptr;
};

TEST_F(reporter, short_report_shows_the_unit_alone) {
    EXPECT_EQ(made(report_short, *master), (calls{"open", "start master", "finish master", "close"}));
    EXPECT_EQ(made(report_short, *the_case), (calls{"open", "start case", "finish case", "close"}));
}

TEST_F(reporter, detailed_report_walks_members_depth_first_except_those_of_skipped_suites) {
    // A unit's finish comes after those of its members. The skipped suite is opened and closed,
    // but its case "hidden" does not appear.
    EXPECT_EQ(
        made(report_detailed, *master),
        (calls{"open", "start master", "start case", "finish case", "start skipped", "finish skipped",
               "start inner", "start nested", "finish nested", "finish inner", "finish master", "close"}));
}

TEST_F(reporter, confirmation_report_is_one_call) {
    EXPECT_EQ(made(report_confirm, *inner), (calls{"open", "confirm inner", "close"}));
}

TEST_F(reporter, level_none_writes_nothing_at_all) {
    EXPECT_TRUE(made(report_none, *master).empty());
    // The same silence has to hold when the level comes from the stored setting, which
    // report_level_unset selects.
    results_reporter::set_level(report_none);
    EXPECT_TRUE(made(report_level_unset, *master).empty());
}

TEST_F(reporter, a_stored_level_outside_the_table_writes_only_opening_and_closing) {
    // Unlike report_none, which suppresses even the opening and closing calls, a level matching no
    // kind of report leaves out only the part on the unit.
    results_reporter::set_level(static_cast<report_level>(7));
    EXPECT_EQ(made(report_level_unset, *master), (calls{"open", "close"}));
}

TEST_F(reporter, unset_level_keeps_the_stored_one) {
    results_reporter::set_level(report_short);
    results_reporter::set_level(report_level_unset);
    EXPECT_EQ(made(report_level_unset, *master), (calls{"open", "start master", "finish master", "close"}));
}

TEST_F(reporter, a_report_at_a_given_level_leaves_the_stored_level_in_force) {
    results_reporter::set_level(report_confirm);
    // The six calls are the opening, start and finish for the suite and for its one case, and the
    // closing.
    EXPECT_EQ(made(report_detailed, *inner).size(), 6u);
    EXPECT_EQ(made(report_level_unset, *inner), (calls{"open", "confirm inner", "close"}));
}

TEST_F(reporter, a_null_format_or_the_one_held_changes_nothing) {
    results_reporter::set_format(static_cast<results_reporter::format*>(nullptr));
    EXPECT_EQ(made(report_confirm, *inner), (calls{"open", "confirm inner", "close"}));
    EXPECT_FALSE(deleted);
}

TEST_F(reporter, a_new_format_replaces_and_deletes_the_old_one) {
    calls other_log;
    bool other_deleted = false;
    results_reporter::set_format(new recording_format(other_log, other_deleted));
    EXPECT_TRUE(deleted);
    results_reporter::make_report(report_confirm, inner->identifier);
    EXPECT_EQ(other_log, (calls{"open", "confirm inner", "close"}));
    // The second format refers to two locals of this test. Left in place, it would be deleted in
    // TearDown, after they are gone, and its destructor would write to a dead flag.
    results_reporter::set_format(output_plain);
    EXPECT_TRUE(other_deleted);
}

using reporter_stream = report_fixture;

TEST_F(reporter_stream, replacing_the_stream_gives_the_old_one_back_its_format_state) {
    std::ostringstream first;
    first << std::hex << std::setprecision(3);
    first.width(7);
    results_reporter::set_stream(first);
    // These changes come after the stream was handed over, so they stand for what happens during
    // use. The values expected below are those from before the handover: hexadecimal, precision 3
    // and width 7.
    first << std::oct << std::setprecision(11);
    first.width(2);
    std::ostringstream second;
    results_reporter::set_stream(second);
    EXPECT_EQ(first.flags() & std::ios_base::basefield, std::ios_base::hex);
    EXPECT_EQ(first.precision(), 3);
    EXPECT_EQ(first.width(), 7);
    results_reporter::set_stream(std::cerr);
}

TEST_F(reporter_stream, a_stream_switched_to_hexadecimal_still_gets_decimal_numbers) {
    test_case* tc = make_case("many", checks(11, 0));
    run(*tc);
    std::ostringstream out;
    results_reporter::set_stream(out);
    // With these flags in force the count of 11 checks plus the collector's own would be printed
    // as 0xc instead of 12.
    out << std::hex << std::showbase;
    results_reporter::make_report(report_short, tc->identifier);
    results_reporter::set_stream(std::cerr);
    EXPECT_EQ(out.str(), "\nTest case \"many\" passed with:\n  12 assertions out of 12 passed\n\n");
}

TEST_F(reporter_stream, every_report_is_complete) {
    test_case* tc = make_case("c", checks(0, 1));
    run(*tc);
    std::ostringstream out;
    results_reporter::set_stream(out);
    results_reporter::make_report(report_confirm, tc->identifier);
    results_reporter::make_report(report_confirm, tc->identifier);
    results_reporter::set_stream(std::cerr);
    EXPECT_EQ(out.str(), "\n*** 1 failure detected in test case \"c\"\n"
                         "\n*** 1 failure detected in test case \"c\"\n");
}

// A stream that the code under test left failed, with a grouping locale and a fill, still gets the
// whole report, in both formats, and is given back what it was left with.
TEST_F(reporter_stream, a_spoiled_stream_still_gets_the_report_and_keeps_its_state) {
    struct grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        // Groups of three digits would turn 1234 into 1,234, so a separator in the output shows
        // that the stream's locale was used.
        std::string do_grouping() const override { return "\3"; }
    };
    test_case* tc = make_case("many", checks(1233, 0));
    run(*tc);
    // The locale owns the facet and deletes it with its last copy, so the plain new needs no
    // matching delete.
    std::locale const grouped(std::locale::classic(), new grouping);
    struct format_case {
        output_format format;
        char const* expected;
    };
    format_case const cases[] = {
        {output_plain, "\nTest case \"many\" passed with:\n  1234 assertions out of 1234 passed\n\n"},
        {output_xml, "<TestResult><TestCase name=\"many\" result=\"passed\" assertions_passed=\"1234\" "
                     "assertions_failed=\"0\" expected_failures=\"0\"></TestCase></TestResult>"},
    };
    for (format_case const& c : cases) {
        std::ostringstream out;
        results_reporter::set_stream(out);
        results_reporter::set_format(c.format);
        out.imbue(grouped);
        out.fill('@');
        // Set after the stream was handed over. Ordinary insertion into a stream with badbit set
        // writes nothing, so the expected text can only arrive if the reporter gets past that
        // state, and the checks below require the state to be back afterwards.
        out.setstate(std::ios_base::badbit);
        results_reporter::make_report(report_short, tc->identifier);
        results_reporter::set_stream(std::cerr);
        results_reporter::set_format(output_plain);
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(out.fill(), '@');
        EXPECT_TRUE(out.getloc() == grouped);
    }
}

// A format whose report on a unit is `size` characters, written one at a time, each followed by a
// flush; a persistent one clears the stream's error state after each, to write on whatever happens.
class long_format : public results_reporter::format {
public:
    explicit long_format(std::size_t size, bool persistent = false) : size_(size), persistent_(persistent) {}
    void results_report_start(std::ostream&) override {}
    void results_report_finish(std::ostream&) override {}
    void test_unit_report_start(test_unit const&, std::ostream& out) override {
        for (std::size_t i = 0; i < size_; ++i) {
            // The letter follows from the position, so a reader can check each character without
            // keeping a copy of the report.
            out << static_cast<char>('a' + i % 26) << std::flush;
            if (persistent_)
                out.clear();
        }
    }
    void test_unit_report_finish(test_unit const&, std::ostream&) override {}
    void do_confirmation_report(test_unit const&, std::ostream&) override {}

private:
    std::size_t size_;
    bool persistent_;
};

// Records the pieces handed to it and the flushes; refuses everything once `capacity` is used up.
class piece_buffer : public std::streambuf {
public:
    // The default capacity is the largest std::size_t, in effect no limit.
    explicit piece_buffer(std::size_t capacity = std::string::npos) : capacity_(capacity) {}
    std::vector<std::string> pieces;
    int flushes = 0;

protected:
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        std::size_t const used = text_size();
        // Takes only what still fits: with room for 100 KiB and 64 KiB used, a second piece of 64
        // KiB is cut to 36 KiB. The inner min keeps the unsigned subtraction from wrapping below
        // zero.
        std::size_t const taken =
            std::min(static_cast<std::size_t>(n), capacity_ - std::min(capacity_, used));
        // A write refused entirely is recorded as an empty piece, so attempts made after the
        // buffer is full remain visible.
        pieces.emplace_back(s, taken);
        return static_cast<std::streamsize>(taken);
    }
    // No put area is ever set, so single characters written to the buffer arrive here and are
    // recorded as pieces of length one under the same limit.
    int_type overflow(int_type c) override {
        char const ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? traits_type::not_eof(c) : traits_type::eof();
    }
    int sync() override {
        ++flushes;
        return 0;
    }

private:
    std::size_t text_size() const {
        std::size_t size = 0;
        for (std::string const& piece : pieces)
            size += piece.size();
        return size;
    }
    std::size_t capacity_;
};

// The report is collected and handed on in pieces of 64 KiB: a long one arrives whole, and the
// flushes the format asked for become one.
TEST_F(reporter_stream, a_long_report_arrives_whole_in_pieces_of_64_KiB_and_flushed_once) {
    test_case* tc = make_case("c", [] {});
    run(*tc);
    std::size_t const size = 150 * 1024;
    piece_buffer buffer;
    std::ostream out(&buffer);
    results_reporter::set_stream(out);
    results_reporter::set_format(new long_format(size));
    results_reporter::make_report(report_short, tc->identifier);
    results_reporter::set_stream(std::cerr);
    results_reporter::set_format(output_plain);
    // Stops the test before the indexing below if fewer pieces came.
    ASSERT_EQ(buffer.pieces.size(), 3u);
    EXPECT_EQ(buffer.pieces[0].size(), 64u * 1024);
    EXPECT_EQ(buffer.pieces[1].size(), 64u * 1024);
    EXPECT_EQ(buffer.pieces[2].size(), 22u * 1024);
    std::string const text = buffer.pieces[0] + buffer.pieces[1] + buffer.pieces[2];
    // Pieces in the wrong order would show: 64 KiB is not a multiple of 26, so the second piece
    // starts with "q" and not "a".
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
    // The format asked for 153,600 flushes, one after each character.
    EXPECT_EQ(buffer.flushes, 1);
    EXPECT_TRUE(out.good());
}

// A stream that refuses part of the report is left bad, as writing the report to it directly leaves
// it, whichever piece it refuses (the first, one in the middle, or only the last, which is handed on
// when the report ends), and gets nothing more after the refusal.
TEST_F(reporter_stream, a_stream_that_refuses_the_report_is_left_bad) {
    struct row {
        std::size_t report;
        std::size_t capacity;
        std::vector<std::size_t> pieces;
        bool bad;
        bool persistent;
    };
    std::size_t const k = 1024;
    // The third column lists what the buffer took, piece by piece. For 150 KiB into 140 KiB that
    // is 64, 64 and 12, and the short last piece leaves the stream bad. A capacity equal to the
    // report is enough and leaves it good.
    row const rows[] = {
        {200 * k, 100 * k, {64 * k, 36 * k}, true, false},
        {150 * k, 0, {0}, true, false},
        {150 * k, 140 * k, {64 * k, 64 * k, 12 * k}, true, false},
        {150 * k, 150 * k, {64 * k, 64 * k, 22 * k}, false, false},
        {1 * k, 10, {10}, true, false},
        {1 * k, 1 * k, {1 * k}, false, false},
        // A format that writes on after the refusal: nothing more reaches the stream.
        {200 * k, 100 * k, {64 * k, 36 * k}, true, true},
        {150 * k, 0, {0}, true, true},
    };
    test_case* tc = make_case("c", [] {});
    run(*tc);
    for (row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.report) + " characters to a stream taking " +
                     std::to_string(r.capacity));
        piece_buffer buffer(r.capacity);
        std::ostream out(&buffer);
        results_reporter::set_stream(out);
        results_reporter::set_format(new long_format(r.report, r.persistent));
        results_reporter::make_report(report_short, tc->identifier);
        results_reporter::set_stream(std::cerr);
        results_reporter::set_format(output_plain);
        EXPECT_EQ(out.bad(), r.bad);
        std::vector<std::size_t> sizes;
        for (std::string const& piece : buffer.pieces)
            sizes.push_back(piece.size());
        // Comparing the whole list also rules out further attempts: another write after the
        // refusal would append a size of 0, even where the persistent format has cleared the error
        // state.
        EXPECT_EQ(sizes, r.pieces);
    }
}

} // namespace
