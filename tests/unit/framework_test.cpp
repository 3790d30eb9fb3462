/*
 * Runs small trees of suites and cases through the test framework and checks what it reports, in
 * what order, and which state it leaves behind. Most tests build a tree, hand it to
 * `framework::run`, and compare a flat list of text lines written by a recording observer, or a
 * list of names filled in by the case bodies. The shuffle tests predict the order with a separate
 * model that draws from the same `rand()` sequence. Observers, options, `rand()` and the log are
 * shared by the whole process, so the fixtures set what they need before each test and undo it
 * afterwards. Identifiers are never handed back, so tests compare them with one another and not
 * with fixed numbers.
 */
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/runtime_options.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The framework refers to the tree hook; these tests build and run their trees themselves.
orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;
using orvel::execution_exception;
using test_support::init_parameters;
using test_support::make_case;
using test_support::make_suite;

using event_list = std::vector<std::string>;

// Writes every notification down as a line of text; elapsed times are left out, except that a
// suite's finish shows its (always zero) elapsed time.
class recording_observer : public test_observer {
public:
    // Keeps a reference to the caller's list, so several observers can write into one list and
    // their interleaving shows. The tag tells them apart: with "first: " a passed assertion reads
    // "first: assertion passed".
    explicit recording_observer(event_list& events, std::string tag = "")
        : events_(events), tag_(std::move(tag)) {}

    void test_start(unsigned long case_count) override { note("test_start " + std::to_string(case_count)); }
    void test_finish() override { note("test_finish"); }
    void test_aborted() override { note("test_aborted"); }
    void test_unit_start(test_unit const& tu) override { note("start " + tu.unit_name); }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        // Suites return early because a suite's finish can come when no case is running, and
        // `framework::current_test_case()` throws then.
        if (tu.unit_type == unit_type_suite) {
            note("finish " + tu.unit_name + " " + std::to_string(elapsed));
            return;
        }
        // While a case's end is announced it is still the current test case.
        bool const current = framework::current_test_case().identifier == tu.identifier;
        // No expected list contains "(not current)", so a case that stops being current too early
        // makes the comparison fail with a readable line instead of needing a check of its own.
        note("finish " + tu.unit_name + (current ? "" : " (not current)"));
    }
    void test_unit_skipped(test_unit const& tu) override { note("skipped " + tu.unit_name); }
    void test_unit_aborted(test_unit const& tu) override { note("aborted " + tu.unit_name); }
    void assertion_result(bool passed) override { note(passed ? "assertion passed" : "assertion failed"); }
    // The number is the exception's code and the text its message, so the fatal error thrown by
    // `fatal_body` becomes "exception 225 fatal trouble".
    void exception_caught(execution_exception const& ex) override {
        note("exception " + std::to_string(ex.code()) + " " + ex.what().to_string<std::string>());
    }

private:
    void note(std::string event) { events_.push_back(tag_ + event); }

    event_list& events_;
    std::string tag_;
};

// Turns an expected failure into a string that can be compared with `EXPECT_EQ`. If the action
// throws nothing, the fallback text matches none of the expected messages, so the test fails.
// Exceptions of other types are not caught here and reach the test itself.
std::string logic_error_text(std::function<void()> const& action) {
    try {
        action();
    } catch (std::logic_error const& ex) {
        return ex.what();
    }
    return "no std::logic_error";
}

// Every test starts with the declared order and only its own observers.
class Framework : public ::testing::Test {
protected:
    void SetUp() override {
        // Seed 0 keeps the declared order, which the fixed event lists depend on. Options outlive
        // a test, so a seed chosen by an earlier one has to be overwritten here.
        init_parameters({"--random=0"});
        framework::reset_observers();
    }
    // Runs while `recorder` still exists, so the framework is not left with an observer that has
    // been destroyed.
    void TearDown() override { framework::reset_observers(); }

    // Left to each test instead of `SetUp`, because the place in the registration order matters:
    // tests that also use the results collector register that first.
    void record_events() { framework::register_observer(recorder); }

    // Declared before `recorder`, which holds a reference to it: members are destroyed in reverse
    // order, so the list outlives its writer.
    event_list events;
    recording_observer recorder{events};
};

TEST_F(Framework, OnePassingCaseIsStartedAndFinishedInsideItsSuite) {
    record_events();
    test_suite* const suite =
        make_suite("master", {make_case("only", [] { framework::assertion_result(true); })});
    framework::run(suite, false);
    EXPECT_EQ(events, (event_list{"test_start 1", "start master", "start only", "assertion passed",
                                  "finish only", "finish master 0", "test_finish"}));
}

TEST_F(Framework, CaseWhosePrerequisiteFailedIsOnlySkipped) {
    // Registered ahead of the recorder on purpose. Observers are told in registration order, so
    // the collector makes its end-of-case check before the recorder hears of the finish, and
    // "assertion passed" lands in front of "finish prerequisite".
    framework::register_observer(results_collector);
    record_events();
    test_case* const prerequisite = make_case("prerequisite", [] { framework::assertion_result(false); });
    test_case* const dependent = make_case("dependent");
    dependent->depends_on(prerequisite);
    test_suite* const suite = make_suite("master", {prerequisite, dependent});
    framework::run(suite, false);
    // The collector's own check at the end of the prerequisite counts a passed assertion.
    EXPECT_EQ(events, (event_list{"test_start 2", "start master", "start prerequisite", "assertion failed",
                                  "assertion passed", "finish prerequisite", "skipped dependent",
                                  "finish master 0", "test_finish"}));
}

TEST_F(Framework, CaseWhosePrerequisitePassedRuns) {
    framework::register_observer(results_collector);
    record_events();
    test_case* const prerequisite = make_case("prerequisite");
    test_case* const dependent = make_case("dependent");
    dependent->depends_on(prerequisite);
    framework::run(make_suite("master", {prerequisite, dependent}), false);
    EXPECT_EQ(events, (event_list{"test_start 2", "start master", "start prerequisite", "assertion passed",
                                  "finish prerequisite", "start dependent", "assertion passed",
                                  "finish dependent", "finish master 0", "test_finish"}));
}

// The count in "test_start 3" still includes both inner cases, although neither runs. The skip is
// announced once, for the suite, and its members get no line of their own.
TEST_F(Framework, SuiteWhosePrerequisiteFailedIsOnlySkippedWithItsMembersSilent) {
    framework::register_observer(results_collector);
    record_events();
    test_case* const prerequisite = make_case("prerequisite", [] { framework::assertion_result(false); });
    test_suite* const dependent = make_suite("dependent", {make_case("inner 1"), make_case("inner 2")});
    dependent->depends_on(prerequisite);
    framework::run(make_suite("master", {prerequisite, dependent}), false);
    EXPECT_EQ(events, (event_list{"test_start 3", "start master", "start prerequisite", "assertion failed",
                                  "assertion passed", "finish prerequisite", "skipped dependent",
                                  "finish master 0", "test_finish"}));
}

void fatal_body() { throw execution_exception(orvel::error_system_fatal, "fatal trouble"); }

// After the fatal error the run is announced as aborted before the failing case is finished.
// "third" gets neither a start nor a skip, while the suite and the run are still closed, so starts
// and finishes stay paired.
TEST_F(Framework, FatalErrorInSecondOfThreeCasesStopsTheRun) {
    record_events();
    test_suite* const suite =
        make_suite("master", {make_case("first"), make_case("second", fatal_body), make_case("third")});
    framework::run(suite, false);
    EXPECT_EQ(events, (event_list{"test_start 3", "start master", "start first", "finish first",
                                  "start second", "exception 225 fatal trouble", "aborted second",
                                  "test_aborted", "finish second", "finish master 0", "test_finish"}));
}

// The fatal case lies two suites deep: both suites are finished from the inside out, and the two
// cases that follow, one in each suite, leave no trace in the list.
TEST_F(Framework, FatalErrorFinishesEveryEnclosingSuiteAndSkipsNothingSilently) {
    record_events();
    test_suite* const inner = make_suite(
        "inner", {make_case("fatal", [] { throw execution_exception(orvel::error_general_fatal, "stop"); }),
                  make_case("after in inner")});
    test_suite* const outer = make_suite("outer", {inner, make_case("after in outer")});
    framework::run(outer, false);
    EXPECT_EQ(events, (event_list{"test_start 3", "start outer", "start inner", "start fatal",
                                  "exception 220 stop", "aborted fatal", "test_aborted", "finish fatal",
                                  "finish inner 0", "finish outer 0", "test_finish"}));
}

// An ordinary C++ exception is reported with code 205 and its type name in front of the message.
// Unlike a fatal error it brings no "test_aborted", and the next case starts as usual.
TEST_F(Framework, NonFatalErrorAbortsOnlyItsCase) {
    record_events();
    test_suite* const suite = make_suite(
        "master", {make_case("throws", [] { throw std::runtime_error("oops"); }), make_case("next")});
    framework::run(suite, false);
    EXPECT_EQ(events, (event_list{"test_start 2", "start master", "start throws",
                                  "exception 205 std::runtime_error: oops", "aborted throws", "finish throws",
                                  "start next", "finish next", "finish master 0", "test_finish"}));
}

TEST_F(Framework, RunOfASingleCaseHasNoSuiteEvents) {
    record_events();
    test_case* const tc = make_case("alone");
    framework::run(tc->identifier, false);
    EXPECT_EQ(events, (event_list{"test_start 1", "start alone", "finish alone", "test_finish"}));
}

// The second argument of `run` asks to continue a run already in progress. With `true` inside a
// case, the inner suite's events appear without a second "test_start"; with `false` they get their
// own "test_start 1" and "test_finish" within the outer pair.
TEST_F(Framework, NestedRunJoinsTheCurrentRunUnlessToldOtherwise) {
    record_events();
    test_suite* const inner = make_suite("inner", {make_case("inner case")});
    test_suite* const joined =
        make_suite("joined", {make_case("joining", [inner] { framework::run(inner, true); })});
    framework::run(joined, false);
    EXPECT_EQ(events, (event_list{"test_start 1", "start joined", "start joining", "start inner",
                                  "start inner case", "finish inner case", "finish inner 0", "finish joining",
                                  "finish joined 0", "test_finish"}));

    events.clear();
    // Uses the same `inner` suite again, since a tree can be run more than once. The outer call
    // now passes `true` at top level, where there is nothing to join, and is still framed by
    // "test_start" and "test_finish".
    test_suite* const framed =
        make_suite("framed", {make_case("framing", [inner] { framework::run(inner, false); })});
    framework::run(framed, true);
    EXPECT_EQ(events, (event_list{"test_start 1", "start framed", "start framing", "test_start 1",
                                  "start inner", "start inner case", "finish inner case", "finish inner 0",
                                  "test_finish", "finish framing", "finish framed 0", "test_finish"}));
}

// The outer case notes the current identifier before and after the nested run. The third entry
// shows that the outer case becomes current again once the inner one ends, so the framework must
// restore the previous case and not just clear it.
TEST_F(Framework, CurrentTestCaseIsTheInnermostRunningCase) {
    std::vector<unit_id> seen;
    test_case* const inner =
        make_case("inner", [&seen] { seen.push_back(framework::current_test_case().identifier); });
    test_case* const outer = make_case("outer", [&seen, inner] {
        seen.push_back(framework::current_test_case().identifier);
        framework::run(inner, true);
        seen.push_back(framework::current_test_case().identifier);
    });
    framework::run(outer, false);
    EXPECT_EQ(seen, (std::vector<unit_id>{outer->identifier, inner->identifier, outer->identifier}));
    // With no case running there is no current one to return, and the call throws instead of
    // giving back an old case.
    EXPECT_EQ(logic_error_text([] { framework::current_test_case(); }), "Invalid test unit type");
}

TEST_F(Framework, ObserversAreToldInRegistrationOrderAndOncePerRegistration) {
    recording_observer first(events, "first: ");
    recording_observer second(events, "second: ");
    framework::register_observer(first);
    framework::register_observer(second);
    // Registering the same observer again is not ignored: `first` holds places one and three, so
    // one assertion gives it two lines with `second` between them.
    framework::register_observer(first);
    framework::assertion_result(true);
    EXPECT_EQ(events,
              (event_list{"first: assertion passed", "second: assertion passed", "first: assertion passed"}));

    events.clear();
    // Also needed because `first` and `second` are locals. The calls that follow check that
    // notifications with nobody registered are dropped quietly.
    framework::reset_observers();
    framework::assertion_result(false);
    framework::exception_caught(execution_exception(orvel::error_general, "ignored"));
    EXPECT_TRUE(events.empty());
}

// Suites called "master" in other tests merely carry that name; here the framework has no master
// suite. Both ways of running then give the same error text, and asking for the master suite
// directly gives a different one.
TEST_F(Framework, RunWithoutAMasterSuiteFails) {
    EXPECT_EQ(logic_error_text([] { framework::run(invalid_unit_id, true); }), "Test unit is initialized");
    EXPECT_EQ(logic_error_text([] { framework::run(); }), "Test unit is initialized");
    EXPECT_EQ(logic_error_text([] { framework::master_test_suite(); }), "Invalid test unit type");
}

// Suites and cases are numbered separately: suites from 1 to below 0xFF00, cases from 0x10000 up.
// Earlier tests have already used some numbers, so only the ranges and the step of one between
// neighbours are checked.
TEST_F(Framework, IdentifiersTellSuitesFromCases) {
    test_suite* const s1 = new test_suite("s1");
    test_suite* const s2 = new test_suite("s2");
    test_case* const c1 = make_case("c1");
    test_case* const c2 = make_case("c2");
    EXPECT_GE(s1->identifier, 1u);
    EXPECT_LT(s2->identifier, 0xFF00u);
    EXPECT_EQ(s2->identifier, s1->identifier + 1);
    EXPECT_GE(c1->identifier, 0x10000u);
    EXPECT_EQ(c2->identifier, c1->identifier + 1);
    EXPECT_TRUE(is_test_case_id(c1->identifier));
    EXPECT_FALSE(is_test_case_id(s1->identifier));
}

// Constructing a unit already registers it, so an explicit registration is the second one. Beyond
// the error text, the test checks that the refusal leaves the identifier, the lookup by it and the
// next free number as they were.
TEST_F(Framework, SecondRegistrationIsRefusedAndKeepsTheIdentifier) {
    test_case* const tc = make_case("once");
    test_suite* const ts = new test_suite("once");
    unit_id const case_id = tc->identifier;
    unit_id const suite_id = ts->identifier;
    EXPECT_EQ(logic_error_text([tc] { framework::register_test_unit(tc); }), "Test case already registered");
    EXPECT_EQ(logic_error_text([ts] { framework::register_test_unit(ts); }), "Test suite already registered");
    EXPECT_EQ(tc->identifier, case_id);
    EXPECT_EQ(ts->identifier, suite_id);
    EXPECT_EQ(&framework::get<test_case>(case_id), tc);
    EXPECT_EQ(&framework::get<test_suite>(suite_id), ts);
    // A refused registration uses up no identifier.
    EXPECT_EQ(make_case("next")->identifier, case_id + 1);
    EXPECT_EQ((new test_suite("next"))->identifier, suite_id + 1);
}

// A lookup as `test_unit` or with `unit_type_any` accepts both kinds, while a lookup for one kind
// refuses an identifier of the other instead of casting wrongly. Comparing addresses shows that
// the registered object itself is returned and not a copy.
TEST_F(Framework, LookupChecksTheKindOfUnit) {
    test_case* const tc = make_case("a case");
    test_suite* const ts = new test_suite("a suite");
    EXPECT_EQ(&framework::get<test_unit>(tc->identifier), tc);
    EXPECT_EQ(&framework::get<test_unit>(ts->identifier), ts);
    EXPECT_EQ(&framework::get(tc->identifier, unit_type_case), tc);
    EXPECT_EQ(&framework::get(ts->identifier, unit_type_any), ts);
    EXPECT_EQ(logic_error_text([tc] { framework::get<test_suite>(tc->identifier); }),
              "Invalid test unit type");
    EXPECT_EQ(logic_error_text([ts] { framework::get<test_case>(ts->identifier); }),
              "Invalid test unit type");
    EXPECT_EQ(logic_error_text([ts] { framework::get(ts->identifier, unit_type_case); }),
              "Invalid test unit type");
    // An identifier in the suite range that no suite here has reached. An unknown identifier gives
    // the same text as a wrong kind.
    EXPECT_EQ(logic_error_text([] { framework::get<test_unit>(0xFEFEu); }), "Invalid test unit type");
}

// Throws from the notification named by `at`, after writing it down.
class throwing_observer : public recording_observer {
public:
    // `at` must be "start" or "finish"; with another word the observer only records.
    throwing_observer(event_list& events, std::string at) : recording_observer(events), at_(std::move(at)) {}
    void test_unit_start(test_unit const& tu) override {
        // The event is written down before the throw, so the test can see from the last line which
        // notification failed.
        recording_observer::test_unit_start(tu);
        throw_at("start");
    }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        recording_observer::test_unit_finish(tu, elapsed);
        throw_at("finish");
    }

private:
    void throw_at(char const* event) const {
        if (at_ == event)
            throw std::logic_error("observer trouble");
    }

    std::string at_;
};

// An exception thrown by an observer is not treated as a failure of the case: it passes out of
// `framework::run` to the caller. Both notifications are tried, one before the body and one after
// it.
TEST_F(Framework, ExceptionFromAnObserverLeavesTheRunAndEndsIt) {
    for (char const* at : {"start", "finish"}) {
        events.clear();
        framework::reset_observers();
        throwing_observer thrower(events, at);
        framework::register_observer(thrower);
        test_case* const tc = make_case("never finished");
        EXPECT_EQ(logic_error_text([tc] { framework::run(tc, false); }), "observer trouble") << at;
        // The throwing notification is the last line recorded: no abort, finish or end of run
        // follows it.
        EXPECT_EQ(events.back(), std::string(at) + " never finished") << at;
        EXPECT_EQ(std::count(events.begin(), events.end(), "test_finish"), 0) << at;

        // The case is no longer current and the run no longer in progress: the next run frames its own.
        EXPECT_EQ(logic_error_text([] { framework::current_test_case(); }), "Invalid test unit type") << at;
        // `thrower` is destroyed at the end of each pass, so it has to be unregistered before
        // that.
        framework::reset_observers();
        record_events();
        events.clear();
        // Passes `true` deliberately: had the broken run still counted as in progress, this one
        // would join it and "test_start 1" would be missing.
        framework::run(make_case("next"), true);
        EXPECT_EQ(events, (event_list{"test_start 1", "start next", "finish next", "test_finish"})) << at;
    }
}

// The order a walk gives the members of each suite, computed independently of the library: every
// suite walk draws a fresh shuffle from rand() as the walk reaches it.
struct tree_model {
    // A node without members stands for a case and one with members for a suite, so an empty suite
    // cannot be expressed.
    std::string name;
    std::vector<tree_model> members;
};

// Appends the case names in the order they should run. The members are shuffled through pointers,
// which leaves the model as declared for the next call.
void model_walk(tree_model const& unit, std::vector<std::string>& cases) {
    if (unit.members.empty()) {
        cases.push_back(unit.name);
        return;
    }
    std::vector<tree_model const*> order;
    for (tree_model const& member : unit.members)
        order.push_back(&member);
    // Takes one `rand()` value for each member after the first and swaps that member with one at
    // or before its place. For `shuffle_model` the root's seven members use six draws, then
    // "inner" uses three when the walk gets to it. Shuffling in another direction, or shuffling
    // all suites up front, would use the same numbers differently and no longer match the
    // framework.
    for (std::size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[static_cast<std::size_t>(std::rand()) % (i + 1)]);
    for (tree_model const* member : order)
        model_walk(*member, cases);
}

std::vector<std::string> model_order(tree_model const& root, unsigned int seed) {
    // Seeds the global generator, so any earlier `srand` is overwritten and the next `rand()`
    // continues from where the model stopped.
    std::srand(seed);
    std::vector<std::string> cases;
    model_walk(root, cases);
    return cases;
}

// Builds the real units for a model, with members added in declared order. Each case body appends
// its own name to `ran`, which is captured by reference and must outlive every run of the tree;
// the name is copied into the body.
test_unit* build_tree(tree_model const& model, std::vector<std::string>& ran) {
    if (model.members.empty()) {
        std::string const name = model.name;
        return make_case(name.c_str(), [&ran, name] { ran.push_back(name); });
    }
    test_suite* const ts = new test_suite(model.name);
    for (tree_model const& member : model.members)
        ts->add(build_tree(member, ran));
    return ts;
}

// The nested suite sits between plain cases, so a wrong order of draws between root and "inner"
// shows up in the result.
tree_model const shuffle_model = {"root",
                                  {{"a", {}},
                                   {"b", {}},
                                   {"inner", {{"x", {}}, {"y", {}}, {"z", {}}, {"w", {}}}},
                                   {"c", {}},
                                   {"d", {}},
                                   {"e", {}},
                                   {"f", {}}}};

// The ten case names of `shuffle_model` as a walk without shuffling meets them, with the members
// of "inner" in the suite's place.
std::vector<std::string> const declared_order = {"a", "b", "x", "y", "z", "w", "c", "d", "e", "f"};

TEST_F(Framework, SeedZeroRunsInDeclaredOrderAndLeavesRandAlone) {
    std::vector<std::string> ran;
    test_unit* const root = build_tree(shuffle_model, ran);
    std::srand(11);
    int const next = std::rand();
    std::srand(11);
    framework::run(root, false);
    EXPECT_EQ(ran, declared_order);
    // `next` is the first value after `srand(11)`. Getting it again after the same seeding and a
    // run proves that the run drew no number and did not reseed.
    EXPECT_EQ(std::rand(), next);
}

TEST_F(Framework, GivenSeedShufflesEverySuiteAsTheModelDoes) {
    init_parameters({"--random=5"});
    std::vector<std::string> ran;
    test_unit* const root = build_tree(shuffle_model, ran);
    std::vector<std::string> const expected = model_order(shuffle_model, 5);
    // Guards against a seed whose shuffle happens to give the declared order, which would let the
    // test pass without any shuffling.
    ASSERT_NE(expected, declared_order);

    // Leaves the generator in an unrelated state, so the match below can only come from the run
    // seeding it with 5 itself.
    std::srand(99);
    framework::run(root, false);
    EXPECT_EQ(ran, expected);

    ran.clear();
    // The same order again shows that each run seeds anew and starts from the declared order, not
    // from the order the previous run left.
    framework::run(root, false);
    EXPECT_EQ(ran, expected);

    init_parameters({"--random=6"});
    ran.clear();
    framework::run(root, false);
    EXPECT_EQ(ran, model_order(shuffle_model, 6));
    EXPECT_NE(ran, expected);
}

TEST_F(Framework, SeedOneShufflesWithTheCurrentTime) {
    init_parameters({"--random=1"});
    std::vector<std::string> ran;
    test_unit* const root = build_tree(shuffle_model, ran);
    // Retried when the clock ticks over during the run, which leaves the seed unknown.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ran.clear();
        std::time_t const before = std::time(nullptr);
        framework::run(root, false);
        // An unchanged second before and after means that the time read during the run was
        // `before` too, so the model can use it as the seed.
        if (std::time(nullptr) != before)
            continue;
        EXPECT_EQ(ran, model_order(shuffle_model, static_cast<unsigned int>(before)));
        return;
    }
    FAIL() << "the clock ticked during every run";
}

// A seed read from a number above the int range is stored wrapped round (negative), and still
// shuffles as srand of the stored value does.
TEST_F(Framework, SeedAboveTheIntRangeStillShuffles) {
    // 3000000000 does not fit a 32-bit int and wraps to -1294967296. Converted back to unsigned
    // for `srand` it is 3000000000 again, the seed given to the model.
    init_parameters({"--random=3000000000"});
    std::vector<std::string> ran;
    test_unit* const root = build_tree(shuffle_model, ran);
    std::vector<std::string> const expected = model_order(shuffle_model, 3000000000u);
    ASSERT_NE(expected, declared_order);
    framework::run(root, false);
    EXPECT_EQ(ran, expected);
}

// Gives `ran.size()` for a name that is not there, so callers check the length of the list first
// or know that the name is present.
std::size_t position_of(std::vector<std::string> const& ran, std::string const& name) {
    return static_cast<std::size_t>(std::find(ran.begin(), ran.end(), name) - ran.begin());
}

// Whatever the seed, each prerequisite runs before its dependant, across suites too, and nothing
// is skipped.
TEST_F(Framework, PrerequisitesRunFirstWhateverTheSeed) {
    std::vector<std::string> ran;
    test_suite* const root = static_cast<test_suite*>(build_tree(shuffle_model, ran));
    // Looks only at direct members, which is why `inner` is fetched first and then searched
    // itself. It returns a mutable unit because prerequisites are added through it.
    auto unit = [](test_suite const& ts, std::string const& name) -> test_unit& {
        for (unit_id id : ts.children)
            if (framework::get<test_unit>(id).unit_name == name)
                return framework::get_mutable(id);
        throw std::logic_error("no unit " + name);
    };
    test_suite const& inner = static_cast<test_suite const&>(unit(*root, "inner"));
    // Each pair is a dependant followed by its prerequisite. Together they force "c" before the
    // suite "inner" (through "x") and "inner" before "d" (through "z"), so whole suites have to
    // move. In declared order only the last pair already holds, so even seed 0 needs reordering.
    std::vector<std::pair<test_unit*, test_unit*>> const needs = {{&unit(*root, "a"), &unit(*root, "f")},
                                                                  {&unit(inner, "x"), &unit(*root, "c")},
                                                                  {&unit(inner, "y"), &unit(inner, "w")},
                                                                  {&unit(*root, "d"), &unit(inner, "z")}};
    for (auto const& need : needs)
        need.first->depends_on(need.second);
    framework::register_observer(results_collector);

    // Covers the special seeds as well: 0 keeps the declared order and 1 takes the clock. The test
    // predicts no order and checks only relative places, so an unknown seed does no harm.
    for (int seed = 0; seed <= 40; ++seed) {
        init_parameters({("--random=" + std::to_string(seed)).c_str()});
        ran.clear();
        framework::run(root, false);
        // Stops the test if a case was skipped or ran twice; without this the position checks
        // could be misled by a missing name.
        ASSERT_EQ(ran.size(), declared_order.size()) << "seed " << seed;
        for (auto const& need : needs)
            EXPECT_LT(position_of(ran, need.second->unit_name), position_of(ran, need.first->unit_name))
                << "seed " << seed;
    }
}

// The order the shuffle drew is changed only where it breaks a prerequisite: a drawn order that
// keeps it runs as drawn, and in one that breaks it only the dependant waits, to run right after its
// prerequisite.
TEST_F(Framework, ShuffledOrderMovesOnlyWhatAPrerequisiteNeeds) {
    tree_model const flat = {"flat", {{"p", {}}, {"q", {}}, {"r", {}}, {"s", {}}, {"t", {}}}};
    std::vector<std::string> ran;
    test_suite* const root = static_cast<test_suite*>(build_tree(flat, ran));
    // Children 1 and 3 are "q" and "s", so "q" needs "s".
    test_unit& q = framework::get_mutable(root->children[1]);
    q.depends_on(&framework::get_mutable(root->children[3]));
    framework::register_observer(results_collector);

    int kept = 0;
    int moved = 0;
    // Starts at 2 because the model has to know the seed: 0 does not shuffle and 1 uses the time.
    for (unsigned int seed = 2; seed <= 30; ++seed) {
        init_parameters({("--random=" + std::to_string(seed)).c_str()});
        ran.clear();
        framework::run(root, false);
        std::vector<std::string> expected = model_order(flat, seed);
        if (position_of(expected, "s") < position_of(expected, "q")) {
            ++kept;
        } else {
            ++moved;
            // The place of "s" is looked up after "q" is removed, since everything behind "q"
            // moves up by one. From q p s r t the removal leaves p s r t, "s" is at 1, and "q"
            // goes in at 2: p s q r t.
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(position_of(expected, "q")));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(position_of(expected, "s")) + 1,
                            "q");
        }
        EXPECT_EQ(ran, expected) << "seed " << seed;
    }
    // Both situations must occur among the seeds, or half of what the test claims would go
    // unchecked.
    EXPECT_GT(kept, 0);
    EXPECT_GT(moved, 0);
}

// A prerequisite that can never have run first stops the run before anything is announced.
TEST_F(Framework, ImpossiblePrerequisitesAreRefusedBeforeTheRunStarts) {
    struct refusal {
        char const* what;
        std::function<test_unit*()> tree;
        std::string text;
    };
    // Each entry builds its own tree and gives the full expected message. The paths in the
    // messages leave out the root: a case in root, outer is called "outer/inside".
    std::vector<refusal> const refusals = {
        {"itself",
         [] {
             test_case* const tc = make_case("lonely");
             tc->depends_on(tc);
             return make_suite("root", {tc});
         },
         "test case \"lonely\" depends on itself"},
        {"enclosing suite",
         [] {
             test_case* const tc = make_case("inside");
             test_suite* const outer = make_suite("outer", {tc});
             tc->depends_on(outer);
             return make_suite("root", {outer});
         },
         "test case \"outer/inside\" depends on test suite \"outer\", which contains it"},
        {"own member",
         [] {
             test_case* const tc = make_case("inside");
             test_suite* const outer = make_suite("outer", {tc});
             outer->depends_on(tc);
             return make_suite("root", {outer});
         },
         "test suite \"outer\" depends on test case \"outer/inside\", which it contains"},
        {"cycle",
         [] {
             test_case* const a = make_case("a");
             test_case* const b = make_case("b");
             a->depends_on(b);
             b->depends_on(a);
             return make_suite("root", {a, b});
         },
         "prerequisites that wait for each other: test case \"b\" depends on test case \"a\", "
         "test case \"a\" depends on test case \"b\""},
    };
    record_events();
    for (refusal const& r : refusals) {
        events.clear();
        test_unit* const root = r.tree();
        std::string text = "no setup_error";
        try {
            framework::run(root, false);
        } catch (setup_error const& ex) {
            text = ex.what();
        }
        EXPECT_EQ(text, r.text) << r.what;
        // The prerequisites are checked before the first notification, so a refused run does not
        // even announce "test_start".
        EXPECT_TRUE(events.empty()) << r.what;
    }
}

// A case may run two subtrees in turn, joined to the run it is part of: the second joins as the
// first did, and what the first collected stays.
TEST_F(Framework, TwoJoinedRunsInsideOneCaseBothJoinAndKeepTheirResults) {
    framework::register_observer(results_collector);
    record_events();
    // `first` and `second` are not members of `outer`, so "test_start 1" counts only "runner".
    test_case* const first = make_case("first", [] { framework::assertion_result(false); });
    test_case* const second = make_case("second", [] { framework::assertion_result(true); });
    test_suite* const outer = make_suite("outer", {make_case("runner", [first, second] {
                                             framework::run(first, true);
                                             framework::run(second, true);
                                         })});
    framework::run(outer, false);
    // The results collector adds a passed assertion at the end of each case.
    EXPECT_EQ(events, (event_list{"test_start 1", "start outer", "start runner", "start first",
                                  "assertion failed", "assertion passed", "finish first", "start second",
                                  "assertion passed", "assertion passed", "finish second", "assertion passed",
                                  "finish runner", "finish outer 0", "test_finish"}));
    EXPECT_EQ(results_collector.results(first->identifier).assertions_failed, 1u);
    // One assertion from the body and one from the collector's own check.
    EXPECT_EQ(results_collector.results(second->identifier).assertions_passed, 2u);
}

// Spends about `ms` milliseconds of processor time.
void burn_processor(long ms) {
    std::clock_t const start = std::clock();
    while (std::clock() - start < ms * (CLOCKS_PER_SEC / 1000)) {
    }
}

// Notes each case's elapsed time; spends processor time of its own where told to.
class timing_observer : public test_observer {
public:
    void test_unit_start(test_unit const& tu) override {
        if (tu.unit_name == slow_start)
            burn_processor(30);
    }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        // The elapsed time is stored before this observer burns any time, and suites are left out
        // because only cases are compared.
        if (tu.unit_type == unit_type_case)
            elapsed_of[tu.unit_name] = elapsed;
        if (tu.unit_name == slow_finish)
            burn_processor(30);
    }

    std::string slow_start;
    std::string slow_finish;
    std::map<std::string, unsigned long> elapsed_of;
};

// A case's time is its body's processor time, whatever the observers or an enclosing body spend
// between cases.
TEST_F(Framework, EachCaseIsTimedWithoutWhatRunsBetweenCases) {
    // Times are in microseconds: a body that burns 30 ms must show at least 25000, and an empty
    // one less than 10000. The observer burns another 30 ms after "busy" finishes and before
    // "after a slow start" begins, which would push a neighbour over the limit if its clock
    // covered the gap.
    timing_observer timer;
    timer.slow_finish = "busy";
    timer.slow_start = "after a slow start";
    framework::register_observer(timer);
    test_case* const inner = make_case("nested", [] {});
    test_suite* const suite =
        make_suite("suite", {make_case("busy", [] { burn_processor(30); }),
                             make_case("after a slow finish", [] {}), make_case("after a slow start", [] {}),
                             make_case("idle", [] {}), make_case("runner", [inner] {
                                 // Burnt before the nested run, so "nested" would show about 30000
                                 // if it were timed from the start of the enclosing case.
                                 burn_processor(30);
                                 framework::run(inner, true);
                             })});
    framework::run(suite, false);
    EXPECT_GE(timer.elapsed_of["busy"], 25000u);
    EXPECT_GE(timer.elapsed_of["runner"], 25000u);
    for (char const* quick : {"after a slow finish", "after a slow start", "idle", "nested"})
        EXPECT_LT(timer.elapsed_of[quick], 10000u) << quick;
}

// The seed messages of runs of one case, as the XML log writes them.
class SeedMessage : public Framework {
protected:
    void SetUp() override {
        Framework::SetUp();
        // The log is shared by the process, so stream, format and threshold are all changed here
        // and put back in `TearDown`. The threshold has to be lowered to messages, or the seed
        // line would not be written.
        unit_test_log.set_stream(log);
        unit_test_log.set_format(output_xml);
        unit_test_log.set_threshold_level(level_message);
    }
    void TearDown() override {
        unit_test_log.set_threshold_level(level_error);
        unit_test_log.set_format(output_plain);
        // The stream goes back to `std::cout` before the `log` member is destroyed, so the shared
        // log does not keep writing to a dead stream.
        unit_test_log.set_stream(std::cout);
        Framework::TearDown();
    }

    // Empties the buffer first, so the returned text belongs to this run alone. The case itself
    // logs nothing, which leaves just the seed message, or an empty string when there is none.
    std::string messages_of_run(char const* random_option) {
        log.str("");
        init_parameters({random_option});
        framework::run(make_case("seeded"), false);
        return log.str();
    }

    std::ostringstream log;
};

TEST_F(SeedMessage, GivenSeedIsLoggedAsAMessage) {
    // The expected text includes the place in framework.ipp that raises the message, so moving
    // that statement means updating this string. The given seed and the time seed are reported
    // from two different places.
    EXPECT_EQ(messages_of_run("--random=42"), "<Message file=\"orvel/test/impl/framework.ipp\" line=\"319\">"
                                              "Test cases order is shuffled using seed: 42</Message>");
    EXPECT_EQ(messages_of_run("--random=0"), "");
}

TEST_F(SeedMessage, TimeSeedIsLoggedWithTheTime) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::time_t const before = std::time(nullptr);
        std::string const messages = messages_of_run("--random=1");
        // As the seed is the time itself, the text can be predicted only when the second did not
        // change during the run.
        if (std::time(nullptr) != before)
            continue;
        EXPECT_EQ(messages, "<Message file=\"orvel/test/impl/framework.ipp\" line=\"314\">"
                            "Test cases order is shuffled using seed: " +
                                std::to_string(before) + "</Message>");
        return;
    }
    FAIL() << "the clock ticked during every run";
}

} // namespace
