/*
 * Runs small bodies of subcases as a test case is run and checks which subcases each run enters.
 * runs_of holds the loop: begin_run, the body, then end_run, whose answer decides whether another
 * run follows; the body writes what it reaches into a trace. The subcase macro is not handed the
 * subcase_runs object, so the two meet through state that the library keeps. A table of bodies
 * covers the order of runs, and the tests after it cover reported names, errors, and subcases
 * outside or nested in runs.
 */
#include <orvel/test/detail/subcase_runs.hpp>
#include <orvel/test/subcase.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using orvel::unit_test::ut_detail::reported_subcase_depth;
using orvel::unit_test::ut_detail::reported_subcase_name;
using orvel::unit_test::ut_detail::subcase_runs;

// What a body does in one run: it writes what it reaches into the trace; a body may end its run
// early by throwing, as a failed critical check or an exception does.
using body_type = std::function<void(std::string&, int run)>;

// A type of its own, so that runs_of catches just the deliberate early end and lets other
// exceptions through.
struct cut_short {};

// The runs of the body as the monitor makes them, each ending with '|'.
std::string runs_of(body_type const& body) {
    subcase_runs runs;
    std::string trace;
    bool more = true;
    // The cap of 50 turns a body whose runs would not end into a failed comparison instead of a
    // hang.
    for (int run = 0; more && run < 50; ++run) {
        runs.begin_run();
        bool completed = true;
        try {
            body(trace, run);
        } catch (cut_short const&) {
            completed = false;
        }
        // The flag changes the outcome: a body with the single subcase "a" is done after one run
        // if it completes, but needs another if cut short, since subcases may follow that were not
        // met.
        more = runs.end_run(completed);
        trace += '|';
    }
    return trace;
}

#define SUB(name) ORVEL_SUBCASE(name)

struct shape {
    char const* behaviour;
    body_type body;
    char const* runs;
};

void helper_subcases(std::string& t) {
    SUB("h1") { t += "h1 "; }
    SUB("h2") { t += "h2 "; }
}

shape const shapes[] = {
    {"a body without subcases runs once", [](std::string& t, int) { t += "body "; }, "body |"},
    {"each sibling runs in a run of its own, after the common code",
     [](std::string& t, int) {
         t += "[ ";
         SUB("a") { t += "a "; }
         SUB("b") { t += "b "; }
         t += "] ";
     },
     "[ a ] |[ b ] |"},
    {"nested subcases run depth first, each leaf once",
     [](std::string& t, int) {
         // Outer subcases are entered again on the way to each leaf, so "a" appears in three runs
         // and "b" in one.
         SUB("a") {
             t += "a ";
             SUB("a1") {
                 t += "a1 ";
                 SUB("x") { t += "x "; }
                 SUB("y") { t += "y "; }
             }
             SUB("a2") { t += "a2 "; }
         }
         SUB("b") { t += "b "; }
     },
     "a a1 x |a a1 y |a a2 |b |"},
    {"subcases named for each round of a loop are distinct",
     [](std::string& t, int) {
         for (char round : std::string("123")) {
             std::string const name(1, round);
             SUB(name) { t += name + ' '; }
         }
     },
     "1 |2 |3 |"},
    {"one name met twice in a run is entered once",
     [](std::string& t, int) {
         // Round 0 enters "same", round 1 passes it by, and no second run is asked for.
         for (int i = 0; i < 2; ++i)
             SUB("same") { t += "same "; }
     },
     "same |"},
    {"a run cut short in a leaf is followed by the leaves after it",
     [](std::string& t, int) {
         SUB("a") {
             t += "a ";
             throw cut_short();
         }
         SUB("b") { t += "b "; }
         SUB("c") { t += "c "; }
     },
     "a |b |c |"},
    {"a run cut short before its first subcase ends the case",
     [](std::string& t, int) {
         t += "set-up ";
         throw cut_short();
     },
     "set-up |"},
    {"code after the subcases that cuts every run short runs once more than the leaves",
     [](std::string& t, int) {
         SUB("a") { t += "a "; }
         // Run 0 enters "a" and is cut short here. Run 1 finds "a" done, meets nothing new and is
         // cut short again, which ends the case.
         t += "after ";
         throw cut_short();
     },
     "a after |after |"},
    {"subcases in a function the body calls", [](std::string& t, int) { helper_subcases(t); }, "h1 |h2 |"},
    {"a subcase first met by a later run, while leaves are left, runs too",
     [](std::string& t, int run) {
         SUB("first") { t += "first "; }
         SUB("second") { t += "second "; }
         // Run 0 does not meet "late". Run 1 happens because "second" is left, meets "late" on the
         // way, and so run 2 follows.
         if (run > 0)
             SUB("late") { t += "late "; }
     },
     "first |second |late |"},
};

class Subcases : public ::testing::TestWithParam<shape> {};

TEST_P(Subcases, RunEveryLeafOnceInWrittenOrder) { EXPECT_EQ(GetParam().runs, runs_of(GetParam().body)); }

INSTANTIATE_TEST_SUITE_P(Shapes, Subcases, ::testing::ValuesIn(shapes));

TEST(Subcases, AFailureNamesTheSubcasesEnteredAtThatPoint) {
    std::string seen;
    runs_of([&](std::string&, int) {
        SUB("outer") {
            SUB("inner") {
                // Names are indexed from the outermost subcase, so 0 is "outer". Leaving "inner"
                // lowers the depth from 2 to 1.
                seen += std::to_string(reported_subcase_depth());
                seen += reported_subcase_name(0).begin();
                seen += '/';
                seen += std::string(reported_subcase_name(1).begin(), reported_subcase_name(1).end());
            }
            seen += ' ' + std::to_string(reported_subcase_depth());
        }
    });
    EXPECT_EQ("2outer/inner 1", seen);
}

TEST(Subcases, AnErrorIsReportedWithTheSubcasesItLeft) {
    subcase_runs runs;
    runs.begin_run();
    try {
        SUB("outer") {
            SUB("inner") { throw cut_short(); }
        }
    } catch (cut_short const&) {
        // Unwinding has already left both subcases. report_error_place brings their names back for
        // the report, and end_run clears them again.
        EXPECT_EQ(0u, reported_subcase_depth());
        runs.report_error_place();
        EXPECT_EQ(2u, reported_subcase_depth());
        EXPECT_EQ("inner", std::string(reported_subcase_name(1).begin(), reported_subcase_name(1).end()));
    }
    runs.end_run(false);
    EXPECT_EQ(0u, reported_subcase_depth());
}

TEST(Subcases, OutsideTheRunsOfACaseASubcaseIsEntered) {
    int entered = 0;
    SUB("alone") { ++entered; }
    EXPECT_EQ(1, entered);
    EXPECT_EQ(0u, reported_subcase_depth());
}

TEST(Subcases, TheRunsOfANestedCaseLeaveTheEnclosingOnesIntact) {
    std::string const trace = runs_of([](std::string& t, int) {
        SUB("a") {
            // The inner loop makes its own subcase_runs while a run of the outer one is in
            // progress. Its "x|y|" lands in one outer run, and "b" still gets the next.
            t += "a(" + runs_of([](std::string& inner, int) {
                     SUB("x") { inner += "x"; }
                     SUB("y") { inner += "y"; }
                 }) +
                 ") ";
        }
        SUB("b") { t += "b "; }
    });
    EXPECT_EQ("a(x|y|) |b |", trace);
}

} // namespace
