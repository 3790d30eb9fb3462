// The output test stream: content checks, pattern files in match and save mode, and a pattern
// file that cannot be opened.

#include "test_tools_support.hpp"

#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using namespace tools_test;
using orvel::test_tools::output_test_stream;
using orvel::test_tools::predicate_result;

std::string message_of(predicate_result result) {
    return result.has_message() ? result.message().text() : "";
}

// Pattern files in a directory of their own, removed afterwards.
class pattern_fixture : public tools_fixture {
protected:
    void SetUp() override {
        tools_fixture::SetUp();
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/orvel_pattern_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
    }

    void TearDown() override {
        // rmdir removes only an empty directory, so the file goes first. A test that wrote no file
        // is fine too, since the result of remove is ignored.
        std::remove(path().c_str());
        rmdir(directory.c_str());
        tools_fixture::TearDown();
    }

    std::string path() const { return directory + "/pattern.txt"; }

    void write_pattern(std::string const& content) const {
        // Binary mode keeps carriage returns as given. The temporary stream is closed at the end
        // of the statement, so the content is in the file before a test opens it.
        std::ofstream(path(), std::ios_base::binary) << content;
    }

    std::string read_pattern() const {
        std::ifstream in(path(), std::ios_base::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A match-mode stream on the pattern file, made inside a test case as a test program would.
    struct match_step {
        std::string output;
        bool holds;
        std::string message;
    };
    // Sends the outputs in turn through one stream and records what match_pattern said about each.
    // The stream has to be shared: the position in the pattern file carries over from step to
    // step, while the default clearing empties the collected output in between.
    std::vector<match_step> match_against(std::string const& pattern,
                                          std::vector<std::string> const& outputs) {
        write_pattern(pattern);
        std::vector<match_step> steps;
        run_case([&] {
            output_test_stream out(path(), true);
            for (std::string const& o : outputs) {
                out << o;
                predicate_result const result = out.match_pattern();
                steps.push_back({o, result.holds(), message_of(result)});
            }
        });
        return steps;
    }

    std::string directory;
};

TEST(output_test_stream_test, content_checks_report_the_content_on_failure) {
    struct row {
        char const* name;
        predicate_result (*check)(output_test_stream&);
        bool holds;
    } const rows[] = {
        {"length 3", [](output_test_stream& s) { return s.check_length(3); }, true},
        {"length 4", [](output_test_stream& s) { return s.check_length(4); }, false},
        {"length 2", [](output_test_stream& s) { return s.check_length(2); }, false},
        {"equal abc", [](output_test_stream& s) { return s.is_equal("abc"); }, true},
        {"equal abd", [](output_test_stream& s) { return s.is_equal("abd"); }, false},
        {"equal ab", [](output_test_stream& s) { return s.is_equal("ab"); }, false},
        {"equal abcd", [](output_test_stream& s) { return s.is_equal("abcd"); }, false},
        {"empty", [](output_test_stream& s) { return s.is_empty(); }, false},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a new stream, since a check clears the content by default and would leave
        // nothing for the next row.
        output_test_stream out;
        out << "abc";
        predicate_result const result = r.check(out);
        EXPECT_EQ(result.holds(), r.holds);
        EXPECT_EQ(message_of(result), r.holds ? "" : "Output content: \"abc\"");
    }
}

TEST(output_test_stream_test, equality_is_byte_wise_without_line_end_normalisation) {
    output_test_stream out;
    out << "a\r\nb";
    // Passing false keeps the content, so the next comparison sees the same four bytes.
    EXPECT_FALSE(out.is_equal("a\nb", false).holds());
    EXPECT_TRUE(out.is_equal(orvel::unit_test::const_string("a\r\nb")).holds());
    // The explicit length carries the embedded zero and the y along; without it both strings would
    // end after x.
    out << std::string("x\0y", 3);
    EXPECT_TRUE(out.is_equal(orvel::unit_test::const_string("x\0y", 3)).holds());
}

// Follows the content through a chain of checks. The first keeps abc and the second clears it, so
// is_empty holds. The check for de clears by default, which is why f alone gives length 1, and
// flush drops f before g arrives.
TEST(output_test_stream_test, clear_after_decides_what_the_next_check_sees) {
    output_test_stream out;
    out << "abc";
    EXPECT_TRUE(out.check_length(3, false).holds());
    EXPECT_TRUE(out.is_equal("abc", true).holds());
    EXPECT_TRUE(out.is_empty().holds());
    out << "de";
    EXPECT_TRUE(out.is_equal("de").holds());
    out << "f";
    EXPECT_EQ(out.length(), 1u);
    out.flush();
    EXPECT_EQ(out.length(), 0u);
    out << "g";
    EXPECT_TRUE(out.is_equal("g").holds());
}

TEST(output_test_stream_test, without_a_pattern_file_matching_is_an_io_failure) {
    output_test_stream out;
    out << "x";
    predicate_result const result = out.match_pattern();
    EXPECT_FALSE(result.holds());
    EXPECT_EQ(message_of(result), "I/O failure");
}

TEST_F(pattern_fixture, matching_consumes_the_pattern_file_in_order) {
    // The empty output in the middle uses up no pattern characters, so the third output still
    // meets the second line.
    auto const steps = match_against("first\nsecond\n", {"first\n", "", "second\n"});
    ASSERT_EQ(steps.size(), 3u);
    for (auto const& s : steps) {
        EXPECT_TRUE(s.holds) << s.output;
        EXPECT_EQ(s.message, "");
    }
}

TEST_F(pattern_fixture, carriage_returns_in_the_pattern_are_ignored_but_never_match_output) {
    EXPECT_TRUE(match_against("one\r\ntwo\r\n", {"one\ntwo\n"})[0].holds);
    // At position 3 the output has a carriage return where the pattern, read without its own,
    // gives a newline. Two output characters are left there, so two pattern characters are shown:
    // the newline and the t of the next line.
    auto const steps = match_against("one\r\ntwo\r\n", {"one\r\n"});
    EXPECT_FALSE(steps[0].holds);
    EXPECT_EQ(steps[0].message, "Mismatch at position 3\n...\r\n...\n...\nt...");
}

TEST_F(pattern_fixture, a_run_of_carriage_returns_before_a_newline_is_skipped_whole) {
    auto const steps = match_against("a\r\r\nb\r\r\r\n", {"a\n", "b\n"});
    EXPECT_TRUE(steps[0].holds) << steps[0].message;
    EXPECT_TRUE(steps[1].holds) << steps[1].message;
}

TEST_F(pattern_fixture, a_mismatch_shows_up_to_five_characters_of_output_and_pattern) {
    // An excerpt starts at the mismatch and ends after five characters or with the output,
    // whichever comes first: 11 characters differing at position 7 leave 4 to show, while 20 leave
    // 13 and show 5. The pattern's excerpt can be shorter still, as where only X is left, and a
    // marker stands in when nothing is left.
    struct row {
        char const* pattern;
        char const* output;
        char const* message;
    } const rows[] = {
        {"abcdefgHIJK", "abcdefghijk", "Mismatch at position 7\n...hijk...\n...HIJK..."},
        {"abcdefgHIJKLMNOPQRST", "abcdefghijklmnopqrst", "Mismatch at position 7\n...hijkl...\n...HIJKL..."},
        {"abcdefgXYZ", "abcdefghij", "Mismatch at position 7\n...hij...\n...XYZ..."},
        {"abcdefgX", "abcdefghij", "Mismatch at position 7\n...hij...\n...X..."},
        {"ab", "abcd", "Mismatch at position 2\n...cd...\n...<end of pattern file>..."},
        {"", "z", "Mismatch at position 0\n...z...\n...<end of pattern file>..."},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.output);
        auto const steps = match_against(r.pattern, {r.output});
        EXPECT_FALSE(steps[0].holds);
        EXPECT_EQ(steps[0].message, r.message);
    }
}

TEST_F(pattern_fixture, after_a_mismatch_the_next_output_meets_the_pattern_that_follows_its_share) {
    // The first output is ten characters long and fails at position 2, yet ten pattern characters
    // count as used, so the next check begins at the bar at index 10. Otherwise one mismatch would
    // throw the following checks out of step.
    auto const steps = match_against("abcdefghij|rest of the file", {"abXdefghij", "|rest", " of the file"});
    EXPECT_FALSE(steps[0].holds);
    EXPECT_EQ(steps[0].message, "Mismatch at position 2\n...Xdefg...\n...cdefg...");
    EXPECT_TRUE(steps[1].holds) << steps[1].message;
    EXPECT_TRUE(steps[2].holds) << steps[2].message;
}

TEST_F(pattern_fixture, save_mode_records_the_output_of_each_check) {
    // With clearing, the second check adds only b. Without it, the second check writes the whole
    // content ab after the a already recorded, giving aab.
    struct row {
        bool clear_after;
        char const* recorded;
    } const rows[] = {{true, "ab"}, {false, "aab"}};
    for (auto const& r : rows) {
        run_case([&] {
            output_test_stream out(path(), false);
            out << "a";
            EXPECT_TRUE(out.match_pattern(r.clear_after).holds());
            out << "b";
            EXPECT_TRUE(out.match_pattern(r.clear_after).holds());
        });
        // Read after the case has ended, when the stream is destroyed and its file closed. The
        // second row also needs save mode to start the file anew, or the first row's ab would
        // still be in front.
        EXPECT_EQ(read_pattern(), r.recorded);
    }
}

TEST_F(pattern_fixture, a_recording_that_does_not_reach_the_file_fails) {
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    // Starts as true, so a false result can come only from match_pattern and not from a case that
    // never ran.
    predicate_result result(true);
    run_case([&] {
        // On Linux /dev/full can be opened for writing but fails writes for lack of space, so it
        // is the recording that goes wrong and not the opening.
        output_test_stream out("/dev/full", false);
        out << std::string(100000, 'x');
        result = out.match_pattern();
    });
    EXPECT_FALSE(result.holds());
    EXPECT_EQ(message_of(result), "I/O failure");
}

TEST_F(pattern_fixture, a_recorded_pattern_matches_the_same_output_later) {
    run_case([&] {
        output_test_stream out(path(), false);
        out << "line 1\n";
        out.match_pattern();
        out << "line 2\n";
        out.match_pattern();
    });
    // The recorded text is read completely before match_against rewrites the same file with it.
    auto const steps = match_against(read_pattern(), {"line 1\n", "line 2\n"});
    EXPECT_TRUE(steps[0].holds);
    EXPECT_TRUE(steps[1].holds);
}

TEST_F(pattern_fixture, opening_the_pattern_file_is_reported_as_a_warning_level_check) {
    write_pattern("x");
    // The parent directory does not exist, so opening fails in save mode as well, where a merely
    // absent file would be created.
    std::string const missing = directory + "/missing/pattern.txt";
    struct row {
        std::string name;
        bool match_mode;
        char const* mode;
        bool opens;
    } const rows[] = {
        {path(), true, "reading", true},
        {path(), false, "writing", true},
        {missing, true, "reading", false},
        {missing, false, "writing", false},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.name + " " + r.mode);
        // Entries and counters would otherwise carry over from the previous row, and entries[0]
        // would not be this row's open check.
        entries.clear();
        observer = recording_observer();
        predicate_result result(true);
        run_case([&] {
            output_test_stream out(r.name, r.match_mode);
            out << "x";
            result = out.match_pattern();
        });
        std::string const text = "Couldn't open pattern file " + r.name + " for " + r.mode;
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].place, "orvel/test/impl/test_tools.ipp:425");
        if (r.opens) {
            EXPECT_EQ(entries[0].values, "check |'|" + text + "|'| passed");
            EXPECT_EQ(entries[0].level, level_success);
            EXPECT_TRUE(result.holds());
        } else {
            EXPECT_EQ(entries[0].values, text);
            EXPECT_EQ(entries[0].level, level_warning);
            EXPECT_FALSE(result.holds());
            EXPECT_EQ(message_of(result), "I/O failure");
        }
        // Only the open check counts, and never as a failure.
        EXPECT_EQ(observer.failed, 0);
        EXPECT_EQ(observer.passed, r.opens ? 1 : 0);
    }
}

} // namespace
