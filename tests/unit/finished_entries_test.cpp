// What observers are told of the log's entries: each finished entry once, as the test program gave
// it (level, place, values), whatever formatter the log uses, with no lock of the log held.

#include <orvel/test.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>

#include "support/log_capture.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvel::unit_test;
using test_support::make_case;

struct told_entry {
    log_level level;
    std::string file_name;
    unsigned long line_number;
    std::string text;
    bool reports_exception;
    std::string checkpoint_message;
    std::vector<std::string> context_lines;
};

class entry_recorder : public test_observer {
public:
    void entry_finished(finished_entry const& e) override {
        told_entry t{e.level,
                     e.file_name.to_string<std::string>(),
                     e.line_number,
                     e.text.to_string<std::string>(),
                     e.reports_exception,
                     e.checkpoint_message.to_string<std::string>(),
                     {}};
        for (std::size_t i = 0; i < e.context_count; ++i)
            t.context_lines.push_back(e.context_lines[i].to_string<std::string>());
        entries.push_back(t);
        if (on_entry)
            on_entry(t);
    }
    bool wants_passed_assertions() const override { return false; }

    std::vector<told_entry> entries;
    std::function<void(told_entry const&)> on_entry;
};

bool ends_with(std::string const& text, std::string const& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class finished_entries : public ::testing::TestWithParam<output_format> {
protected:
    finished_entries() { framework::register_observer(recorder); }

    void run(std::function<void()> body) { framework::run(make_case("told", std::move(body)), false); }

    test_support::library_log_capture log{level_warning, GetParam()};
    entry_recorder recorder;
};

INSTANTIATE_TEST_SUITE_P(formats, finished_entries, ::testing::Values(output_plain, output_xml));

TEST_P(finished_entries, each_written_entry_is_told_once_with_its_level_place_and_values) {
    unsigned long failed_line = 0;
    run([&] {
        ORVEL_MESSAGE("below the threshold");
        failed_line = __LINE__ + 1;
        ORVEL_CHECK_EQUAL(1, 2);
        ORVEL_WARN(1 > 2);
        ORVEL_CHECK(true);
    });
    ASSERT_EQ(recorder.entries.size(), 2u) << log.text();
    told_entry const& failed = recorder.entries[0];
    EXPECT_EQ(failed.level, level_error);
    EXPECT_TRUE(ends_with(failed.file_name, "finished_entries_test.cpp")) << failed.file_name;
    EXPECT_EQ(failed.line_number, failed_line);
    EXPECT_EQ(failed.text, "check 1 == 2 failed [1 != 2]");
    EXPECT_FALSE(failed.reports_exception);
    EXPECT_EQ(recorder.entries[1].level, level_warning);
    EXPECT_EQ(recorder.entries[1].text, "condition 1 > 2 is not satisfied");
}

TEST_P(finished_entries, an_exception_report_carries_its_checkpoint_and_context) {
    run([] {
        ORVEL_CONTEXT("row " << 7);
        ORVEL_CHECKPOINT("before the throw");
        throw std::runtime_error("boom");
    });
    ASSERT_EQ(recorder.entries.size(), 1u) << log.text();
    told_entry const& report = recorder.entries[0];
    EXPECT_TRUE(report.reports_exception);
    EXPECT_EQ(report.level, level_cpp_exception);
    EXPECT_NE(report.text.find("boom"), std::string::npos) << report.text;
    EXPECT_EQ(report.checkpoint_message, "before the throw");
    EXPECT_TRUE(ends_with(report.file_name, "finished_entries_test.cpp")) << report.file_name;
    EXPECT_EQ(report.context_lines, std::vector<std::string>{"row 7"});
}

// The observer is told once the log is given back, so the check it makes is logged and told too
// (after the entry it was shown), instead of deadlocking on the log.
TEST_P(finished_entries, an_observer_that_checks_while_it_is_told_gets_that_entry_next) {
    recorder.on_entry = [](told_entry const& t) {
        if (t.text.find("first") != std::string::npos)
            ORVEL_CHECK_MESSAGE(false, "from the observer");
    };
    run([] {
        ORVEL_CHECK_MESSAGE(false, "first");
        ORVEL_CHECK_MESSAGE(false, "second");
    });
    ASSERT_EQ(recorder.entries.size(), 3u) << log.text();
    EXPECT_NE(recorder.entries[0].text.find("first"), std::string::npos);
    EXPECT_NE(recorder.entries[1].text.find("from the observer"), std::string::npos);
    EXPECT_NE(recorder.entries[2].text.find("second"), std::string::npos);
    EXPECT_NE(log.text().find("from the observer"), std::string::npos) << log.text();
}

// An observer that wants no entries is left out; with none that wants them, none is kept.
TEST_P(finished_entries, an_observer_that_wants_no_entries_is_not_told) {
    struct uninterested : entry_recorder {
        bool wants_finished_entries() const override { return false; }
    } other;
    framework::register_observer(other);
    run([] { ORVEL_CHECK_MESSAGE(false, "told to one"); });
    EXPECT_EQ(recorder.entries.size(), 1u) << log.text();
    EXPECT_TRUE(other.entries.empty());
}

// The entries are told as given, not as the formatter writes them, and a formatter set later
// changes nothing of it.
TEST_P(finished_entries, a_formatter_set_later_changes_nothing_observers_are_told) {
    unit_test_log.set_formatter(new output::xml_log_formatter);
    run([] { ORVEL_CHECK_MESSAGE(false, "a <b> & c"); });
    ASSERT_EQ(recorder.entries.size(), 1u) << log.text();
    EXPECT_EQ(recorder.entries[0].text, "a <b> & c");
    EXPECT_NE(log.text().find("a &lt;b&gt; &amp; c"), std::string::npos) << log.text();
}

} // namespace
