/*
 * Checks the progress bar by notifying the shared monitor by hand and cutting its output into what
 * each notification added; one last test uses a real run. With d of n cases done, d / n * 50 marks
 * are due, truncated, and a notification draws those still missing. The end of the bar adds a
 * closing mark and a newline. The monitor outlives the fixtures, so it is pointed back to
 * std::cout before their streams are destroyed.
 */
#include "results_test_support.hpp"

#include <orvel/test/progress_monitor.hpp>

#include <vector>

namespace {

using namespace results_test;

// The scale is 51 columns wide, ten groups of five and a final bar, the same as a complete row of
// stars.
std::string const heading = "\n0%   10   20   30   40   50   60   70   80   90   100%\n"
                            "|----|----|----|----|----|----|----|----|----|----|\n";

std::string stars(std::size_t n) { return std::string(n, '*'); }

// Drives the monitor directly, the way the framework notifies it, and cuts its output into the
// pieces each notification wrote.
class progress : public ::testing::Test {
protected:
    void TearDown() override { progress_monitor.set_stream(std::cout); }

    void start(unsigned long n) {
        progress_monitor.set_stream(out);
        progress_monitor.test_start(n);
        // Calling piece here also takes the heading out of the way, so later pieces hold marks
        // alone.
        ASSERT_EQ(piece(), heading);
    }

    std::string piece() {
        std::string const all = out.str();
        std::string const fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

    std::string finish_case() {
        progress_monitor.test_unit_finish(a_case, 0);
        return piece();
    }

    std::ostringstream out;
    std::size_t seen = 0;
    test_unit const a_case{"c", unit_type_case};
    test_unit const a_suite{"s", unit_type_suite};
};

TEST_F(progress, no_test_cases_draw_the_heading_alone) {
    start(0);
    progress_monitor.test_finish();
    EXPECT_EQ(piece(), "");
}

struct bar_case {
    unsigned long cases;
    std::vector<std::string> pieces;
};

// One mark for each of the first two finishes, then one for every second finish; but 29 marks
// give the next mark at 29 / 50.0 * 100 = 57.99..., truncated to 57, so the mark due at 58 comes at 57.
std::vector<std::string> pieces_for_a_hundred() {
    std::vector<std::string> pieces = {stars(1), stars(1)};
    for (unsigned long done = 3; done < 100; ++done) {
        bool const marked = done == 57 || (done % 2 == 0 && done != 58);
        pieces.push_back(marked ? stars(1) : "");
    }
    pieces.push_back(stars(1) + "\n");
    return pieces;
}

TEST_F(progress, each_finish_draws_the_marks_its_share_of_fifty_asks_for) {
    // For three cases 16.67, 33.33 and 50 truncate to 16, 33 and 50, so the steps are 16, 17 and
    // 17. The last finish already closes the row, which leaves nothing for test_finish to draw.
    bar_case const cases[] = {
        {1, {stars(51) + "\n"}},
        {3, {stars(16), stars(17), stars(17 + 1) + "\n"}},
        {10,
         {stars(5), stars(5), stars(5), stars(5), stars(5), stars(5), stars(5), stars(5), stars(5),
          stars(5 + 1) + "\n"}},
        {100, pieces_for_a_hundred()},
    };
    for (bar_case const& c : cases) {
        start(c.cases);
        std::vector<std::string> drawn;
        for (unsigned long i = 0; i < c.cases; ++i)
            drawn.push_back(finish_case());
        EXPECT_EQ(drawn, c.pieces) << c.cases << " cases";
        progress_monitor.test_finish();
        EXPECT_EQ(piece(), "");
    }
}

TEST_F(progress, finishing_or_starting_units_other_than_cases_draws_nothing) {
    start(2);
    progress_monitor.test_unit_start(a_suite);
    progress_monitor.test_unit_start(a_case);
    progress_monitor.test_unit_finish(a_suite, 0);
    progress_monitor.test_unit_aborted(a_case);
    progress_monitor.assertion_result(false);
    EXPECT_EQ(piece(), "");
}

TEST_F(progress, a_skipped_suite_advances_by_all_its_cases_at_once) {
    test_suite* four =
        make_suite("four", {make_case("a", [] {}), make_case("b", [] {}),
                            make_suite("inner", {make_case("c", [] {}), make_case("d", [] {})})});
    start(8);
    progress_monitor.test_unit_skipped(*four);
    // The nested suite's cases count too, so 4 of 8 are done. One more makes 5 of 8, or 31.25, and
    // adds 6 marks.
    EXPECT_EQ(piece(), stars(25));
    progress_monitor.test_unit_skipped(a_case);
    EXPECT_EQ(piece(), stars(31 - 25));
}

TEST_F(progress, a_skipped_empty_suite_at_the_start_still_draws_one_mark) {
    test_suite* empty = new test_suite("empty");
    start(4);
    progress_monitor.test_unit_skipped(*empty);
    // One mark appears although no case is done. The first finish then calls for 12 marks, 12.5
    // truncated, and draws 11.
    EXPECT_EQ(piece(), stars(1));
    EXPECT_EQ(finish_case(), stars(12 - 1));
}

TEST_F(progress, a_fatal_error_in_the_third_of_ten_doubles_the_count_and_leaves_the_row_open) {
    start(10);
    finish_case();
    finish_case();
    EXPECT_EQ(out.str(), heading + stars(10));
    // Two finished cases become 4 of 10, or 20 marks, and the next finish makes it 5. The total is
    // not reached, so no newline ends the row.
    progress_monitor.test_aborted();
    EXPECT_EQ(piece(), stars(20 - 10));
    EXPECT_EQ(finish_case(), stars(25 - 20));
    progress_monitor.test_finish();
    EXPECT_EQ(out.str(), heading + stars(25));
}

TEST_F(progress, a_new_stream_serves_the_next_bar_and_the_current_one_keeps_its_own) {
    start(2);
    std::ostringstream next;
    progress_monitor.set_stream(next);
    EXPECT_EQ(finish_case(), stars(25));
    // The newly set stream is taken up here; until then the running bar stays on out.
    progress_monitor.test_start(1);
    EXPECT_EQ(next.str(), heading);
    EXPECT_EQ(piece(), "");
    progress_monitor.set_stream(std::cout);
}

class progress_run : public run_fixture {
protected:
    void SetUp() override {
        framework::register_observer(progress_monitor);
        progress_monitor.set_stream(out);
    }

    void TearDown() override { progress_monitor.set_stream(std::cout); }

    std::ostringstream out;
};

TEST_F(progress_run, a_run_with_skipped_units_fills_the_bar_to_its_end) {
    test_case* failing = make_case("failing", checks(0, 1));
    test_case* skipped_case = make_case("skipped", [] {});
    skipped_case->depends_on(failing);
    test_suite* skipped_suite = make_suite("skipped suite", {make_case("x", [] {}), make_case("y", [] {})});
    skipped_suite->depends_on(failing);
    // Of the four cases one runs and three are skipped, two of them with their suite. If skips did
    // not advance the count, the bar would stop at 12 marks.
    run(*make_suite("master", {failing, skipped_case, skipped_suite}));
    EXPECT_EQ(out.str(), heading + stars(51) + "\n");
}

} // namespace
