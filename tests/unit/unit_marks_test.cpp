// What a unit carries besides its name and body (its path in the tree, whether it is selected or
// disabled) and what becomes of a unit that is destroyed.
#include <orvel/test/framework.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/runtime_options.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvel::unit_test;
using test_support::init_parameters;
using test_support::make_case;
using test_support::make_suite;

// Notes the units that start and the units that are skipped, by name.
class unit_events : public test_observer {
public:
    // The announced count goes into the same list as the units, so one comparison covers both how
    // many cases were announced and the order of what followed.
    void test_start(unsigned long case_count) override {
        events.push_back("count " + std::to_string(case_count));
    }
    void test_finish() override {}
    void test_aborted() override {}
    void test_unit_start(test_unit const& tu) override { events.push_back("start " + tu.unit_name); }
    void test_unit_finish(test_unit const&, unsigned long) override {}
    void test_unit_skipped(test_unit const& tu) override { events.push_back("skipped " + tu.unit_name); }
    void test_unit_aborted(test_unit const&) override {}
    void assertion_result(bool) override {}
    void exception_caught(orvel::execution_exception const&) override {}

    std::vector<std::string> events;
};

class UnitMarks : public ::testing::Test {
protected:
    // The tests compare events as exact sequences, so the run options are set first and the
    // observers registered earlier are dropped before this fixture's own is added.
    void SetUp() override {
        init_parameters({"--random=0"});
        framework::reset_observers();
        framework::register_observer(observer);
    }
    // The registered observer is a member of the fixture and dies with it, so it has to be taken
    // out of the framework before the next test runs anything.
    void TearDown() override { framework::reset_observers(); }

    unit_events observer;
};

TEST_F(UnitMarks, PathRunsFromBelowTheRootAndEscapesSeparators) {
    test_case* const deep = make_case("deep");
    test_case* const odd = make_case("a/b, c*!@\\");
    test_suite* const inner = make_suite("inner", {deep, odd});
    test_case* const top = make_case("top");
    test_suite* const root = make_suite("root", {top, inner});

    // A path starts below the root, so the root's own path is empty and its name appears in none
    // of the paths that follow.
    EXPECT_EQ(root->full_path(), "");
    EXPECT_EQ(top->full_path(), "top");
    EXPECT_EQ(inner->full_path(), "inner");
    EXPECT_EQ(deep->full_path(), "inner/deep");
    EXPECT_EQ(odd->full_path(), "inner/a\\/b\\, c\\*\\!\\@\\\\");
    // A unit that was never added to a suite is its own top, so it gets an empty path just as the
    // root does.
    EXPECT_EQ(make_case("on its own")->full_path(), "");
}

TEST_F(UnitMarks, PathFollowsTheSuiteAUnitWasFirstAddedTo) {
    test_case* const shared = make_case("shared");
    test_suite* const first = make_suite("first", {shared});
    // Adding the case a second time puts it in another suite too but leaves parent_id alone, so
    // the path still has one answer.
    test_suite* const second = make_suite("second", {shared});
    // The common root is what makes first visible in the path, since the name of a topmost unit is
    // left out.
    make_suite("root", {first, second});
    EXPECT_EQ(shared->full_path(), "first/shared");
    EXPECT_EQ(shared->parent_id, first->identifier);
}

TEST_F(UnitMarks, NewUnitsAreSelectedEnabledAndUnlabelled) {
    test_case* const tc = make_case("fresh");
    EXPECT_TRUE(tc->selected);
    EXPECT_FALSE(tc->disabled);
    EXPECT_FALSE(tc->selected_by_name);
    EXPECT_FALSE(tc->is_disabled());
    EXPECT_TRUE(tc->labels.empty());
    // Until a suite takes the unit in, invalid_unit_id stands for having no parent.
    EXPECT_EQ(tc->parent_id, invalid_unit_id);
}

// An unselected unit is invisible to every walk: it is not run, not counted, not announced.
TEST_F(UnitMarks, UnselectedUnitsAreLeftOutOfEveryWalk) {
    bool ran_hidden = false;
    test_case* const hidden_case = make_case("hidden case", [&] { ran_hidden = true; });
    test_suite* const hidden_suite = make_suite("hidden suite", {make_case("below hidden")});
    test_suite* const root = make_suite("root", {make_case("shown"), hidden_case, hidden_suite});
    framework::get_mutable(hidden_case->identifier).selected = false;
    // Clearing the flag on the suite is enough to hide the case below it, whose own flag is still
    // set.
    framework::get_mutable(hidden_suite->identifier).selected = false;

    test_case_counter counter;
    traverse_test_tree(*root, counter);
    // The tree holds three cases, but the hidden one and the one below the hidden suite are not
    // visited.
    EXPECT_EQ(counter.case_count, 1u);

    framework::run(root, false);
    EXPECT_FALSE(ran_hidden);
    // Unselected units leave no skipped event either, which sets them apart from disabled ones.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"count 1", "start root", "start shown"}));
}

TEST_F(UnitMarks, DisabledUnitsAreSkippedUnlessSelectedByName) {
    bool ran = false;
    test_case* const off_case = make_case("off case", [&] { ran = true; });
    off_case->disabled = true;
    test_suite* const off_suite = make_suite("off suite", {make_case("inside off")});
    off_suite->disabled = true;
    test_suite* const root = make_suite("root", {off_case, off_suite});

    framework::run(root, false);
    EXPECT_FALSE(ran);
    // Both cases are counted although neither runs. The suite is skipped as a whole, so the case
    // inside it causes no event of its own.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"count 2", "start root", "skipped off case", "skipped off suite"}));

    observer.events.clear();
    // The disabled flags stay set: being selected by name outweighs them. The case inside the
    // suite needs no mark of its own.
    off_case->selected_by_name = true;
    off_suite->selected_by_name = true;
    framework::run(root, false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"count 2", "start root", "start off case",
                                                         "start off suite", "start inside off"}));
}

TEST_F(UnitMarks, MutableLookupChecksTheIdentifier) {
    test_case* const tc = make_case("changeable");
    EXPECT_EQ(&framework::get_mutable(tc->identifier), tc);
    // No unit was given this identifier, so the lookup must throw rather than return a reference
    // to something else.
    EXPECT_THROW(framework::get_mutable(invalid_unit_id - 3), std::logic_error);
}

// A unit made and destroyed is no longer in the registry, so the framework does not destroy it a
// second time at exit; one that was added also leaves its suite.
TEST_F(UnitMarks, DestroyedUnitsLeaveTheRegistryAndTheirSuite) {
    test_case* const unadded = make_case("unadded");
    // The identifier is copied out first because the unit can't be read once it is deleted.
    unit_id const unadded_id = unadded->identifier;
    delete unadded;
    EXPECT_THROW(framework::get<test_unit>(unadded_id), std::logic_error);

    test_case* const kept = make_case("kept");
    test_case* const dropped = make_case("dropped");
    test_suite* const root = make_suite("root", {kept, dropped});
    unit_id const dropped_id = dropped->identifier;
    delete dropped;
    EXPECT_THROW(framework::get<test_unit>(dropped_id), std::logic_error);
    // A suite lists its children by identifier, so a stale entry would make the later run look up
    // a unit that is gone.
    EXPECT_EQ(root->children, (std::vector<unit_id>{kept->identifier}));

    framework::run(root, false);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"count 1", "start root", "start kept"}));

    test_suite* const empty = new test_suite("empty");
    unit_id const empty_id = empty->identifier;
    delete empty;
    EXPECT_THROW(framework::get<test_suite>(empty_id), std::logic_error);
}

} // namespace
