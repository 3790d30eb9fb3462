/*
 * Builds small trees of suites and cases by hand and checks three things: what a new unit starts
 * with, what adding a member does to both sides, and which events a walk of the tree produces.
 * Units are linked through add or depends_on, then traverse_test_tree drives a visitor whose
 * recorded strings are compared with the expected order. The runtime options and the sequence
 * behind std::rand are shared by all tests in the process. The fixture therefore sets the options
 * before each test, and tests about random order seed the generator themselves right before they
 * use it.
 */
#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <orvel/test/test_main.hpp>

#include "support/runtime_options.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>

#include <stdexcept>
#include <string>
#include <vector>

// The framework refers to the tree hook; these tests build their trees themselves.
orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;
using test_support::init_parameters;
using test_support::make_case;

// Writes down every event of a walk; a suite named in refuse is not entered, and visiting a case
// named in abort_at throws test_aborted.
class walk_recorder : public test_tree_visitor {
public:
    void visit(test_case const& tc) override {
        // The event is stored before either exception is thrown, so the visit that ends a walk
        // still appears as the last visit in the list.
        events.push_back("visit " + tc.unit_name);
        if (tc.unit_name == abort_at)
            throw test_aborted();
        if (tc.unit_name == fail_at)
            throw std::runtime_error("visitor failed");
    }
    bool test_suite_start(test_suite const& ts) override {
        // A refused suite is recorded as well, since the refusal is only the return value. Its
        // "start" entry with no matching "finish" is what the refusal test looks for.
        events.push_back("start " + ts.unit_name);
        return ts.unit_name != refuse;
    }
    void test_suite_finish(test_suite const& ts) override { events.push_back("finish " + ts.unit_name); }

    std::vector<std::string> events;
    std::string refuse;
    std::string abort_at;
    std::string fail_at;
};

class TestTree : public ::testing::Test {
protected:
    // With random set to 0 the walks follow the declared order, which most exact event lists here
    // depend on. The seeded test replaces this option in its own body, and the next SetUp puts it
    // back.
    void SetUp() override { init_parameters({"--random=0"}); }
};

TEST_F(TestTree, NewUnitsCarryTheirKindNameAndDefaults) {
    test_case* const tc = make_case("a case");
    test_suite* const ts = new test_suite("a suite");
    EXPECT_EQ(tc->unit_type, unit_type_case);
    EXPECT_EQ(tc->type_name, const_string("case"));
    EXPECT_EQ(tc->unit_name, "a case");
    EXPECT_EQ(ts->unit_type, unit_type_suite);
    EXPECT_EQ(ts->type_name, const_string("suite"));
    EXPECT_EQ(ts->unit_name, "a suite");
    // The casts give both pointers one type. Without them the braced list would hold two different
    // pointer types and the loop would not compile.
    for (test_unit const* tu : {static_cast<test_unit const*>(tc), static_cast<test_unit const*>(ts)}) {
        EXPECT_EQ(tu->time_limit, 0u);
        EXPECT_EQ(tu->expected_failures, 0u);
        EXPECT_TRUE(tu->prerequisites.empty());
    }
    EXPECT_TRUE(is_test_case_id(tc->identifier));
    EXPECT_FALSE(is_test_case_id(ts->identifier));
    EXPECT_TRUE(ts->children.empty());
}

// One row of the table below: what the case holds before it is added, the two arguments of add,
// what the case holds afterwards, and by how much the suite's expected failures rise.
struct add_case {
    unsigned long own_expected;
    unsigned int own_limit;
    unsigned long add_expected;
    unsigned int add_timeout;
    unsigned long member_expected;
    unsigned int member_limit;
    unsigned long suite_gain;
};

TEST_F(TestTree, AddSetsExpectationsAndTimeLimitsOnlyWhenGiven) {
    // A zero argument means "not given" and leaves the member's own value alone. In {2, 5, 4, 0,
    // 4, 5, 4} the case starts with 2 expected failures and limit 5; add passes 4 and 0, so 4
    // replaces 2, the limit stays 5, and the suite rises by 4, from 1 to 5.
    add_case const cases[] = {
        {0, 0, 0, 0, 0, 0, 0}, {0, 0, 3, 10, 3, 10, 3}, {2, 5, 0, 0, 2, 5, 2},
        {2, 5, 4, 0, 4, 5, 4}, {2, 5, 0, 7, 2, 7, 2},
    };
    for (add_case const& c : cases) {
        test_suite* const suite = new test_suite("suite");
        // Starting from 1 instead of 0 tells adding to the suite's value apart from overwriting
        // it.
        suite->expected_failures = 1;
        test_case* const member = make_case("member");
        member->expected_failures = c.own_expected;
        member->time_limit = c.own_limit;
        suite->add(member, c.add_expected, c.add_timeout);
        EXPECT_EQ(member->expected_failures, c.member_expected);
        EXPECT_EQ(member->time_limit, c.member_limit);
        EXPECT_EQ(suite->expected_failures, 1 + c.suite_gain);
        EXPECT_EQ(suite->children, std::vector<unit_id>{member->identifier});
    }
}

TEST_F(TestTree, SuiteExpectationIsTheSumAtTheTimeOfAdding) {
    test_suite* const outer = new test_suite("outer");
    test_suite* const inner = new test_suite("inner");
    // The sum is taken once per add and is not passed further up later. The outer suite receives 2
    // when inner joins it; the 5 added afterwards brings inner to 7 while outer stays at 2.
    inner->add(make_case("a"), 2);
    outer->add(inner);
    inner->add(make_case("b"), 5);
    EXPECT_EQ(inner->expected_failures, 7u);
    EXPECT_EQ(outer->expected_failures, 2u);
}

class counting_generator : public test_unit_generator {
public:
    explicit counting_generator(int count) : remaining_(count) {}
    // The test happens before the decrement, so a count of 3 yields cases at 3, 2 and 1, and null
    // at 0. The method is const in the base class, which is why the counter has to be mutable.
    test_unit* generate_next() const override { return remaining_-- > 0 ? make_case("generated") : nullptr; }

private:
    mutable int remaining_;
};

TEST_F(TestTree, AddFromGeneratorTakesUnitsUntilNull) {
    test_suite* const suite = new test_suite("generated suite");
    // For a generator the second argument is the time limit, not the expected failures as it is
    // for a single unit. The 4 therefore shows up in time_limit, and expected_failures stays 0.
    suite->add(counting_generator(3), 4);
    ASSERT_EQ(suite->children.size(), 3u);
    for (unit_id id : suite->children) {
        EXPECT_EQ(framework::get<test_case>(id).time_limit, 4u);
        EXPECT_EQ(framework::get<test_case>(id).expected_failures, 0u);
    }
    // A generator that returns null at once adds nothing and leaves the earlier members in place.
    suite->add(counting_generator(0));
    EXPECT_EQ(suite->children.size(), 3u);
}

TEST_F(TestTree, NormalizeDropsOneLeadingAmpersand) {
    // Only an ampersand in the very first position goes, and only one of them: "&&x" keeps its
    // second, " &x" is untouched because a space comes first, and a lone "&" leaves an empty name.
    struct {
        char const* name;
        char const* normal;
    } const cases[] = {
        {"&my_test", "my_test"},
        {"&&x", "&x"},
        {"my_test", "my_test"},
        {"test_main_caller( argc, argv )", "test_main_caller( argc, argv )"},
        {"", ""},
        {"&", ""},
        {"a&b", "a&b"},
        {" &x", " &x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ut_detail::normalize_test_case_name(c.name), c.normal) << '"' << c.name << '"';
}

TEST_F(TestTree, CaseCounterCountsNestedCases) {
    test_suite* const empty = new test_suite("empty");
    test_case_counter empty_count;
    traverse_test_tree(empty->identifier, empty_count);
    EXPECT_EQ(empty_count.case_count, 0u);

    test_suite* const root = new test_suite("root");
    test_suite* const sub = new test_suite("sub");
    sub->add(make_case("s1"));
    sub->add(make_case("s2"));
    root->add(make_case("c1"));
    root->add(sub);
    root->add(empty);
    // Suites themselves are not counted: s1, s2 and c1 make 3, while root, sub and the empty suite
    // add nothing.
    test_case_counter count;
    traverse_test_tree(*root, count);
    EXPECT_EQ(count.case_count, 3u);
}

TEST_F(TestTree, WalkVisitsMembersInDeclaredOrderWithSuiteEventsAround) {
    test_suite* const root = new test_suite("root");
    test_suite* const sub = new test_suite("sub");
    sub->add(make_case("s1"));
    root->add(make_case("c1"));
    root->add(sub);
    root->add(make_case("c2"));
    std::vector<std::string> const expected = {"start root", "visit c1", "start sub",  "visit s1",
                                               "finish sub", "visit c2", "finish root"};
    // The second walk has to give the same list, which shows that walking leaves no trace in the
    // tree.
    for (int walk = 0; walk < 2; ++walk) {
        walk_recorder recorder;
        traverse_test_tree(root->identifier, recorder);
        EXPECT_EQ(recorder.events, expected);
    }
}

TEST_F(TestTree, WalkOfACaseIdentifierOnlyVisits) {
    test_case* const tc = make_case("lonely");
    walk_recorder recorder;
    traverse_test_tree(tc->identifier, recorder);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"visit lonely"});
}

TEST_F(TestTree, RefusedSuiteIsNeitherEnteredNorFinished) {
    test_suite* const root = new test_suite("root");
    test_suite* const sub = new test_suite("sub");
    sub->add(make_case("s1"));
    root->add(sub);
    root->add(make_case("c1"));

    walk_recorder refuse_root;
    // Refusing the root ends the walk at once: no member is visited and no finish event follows.
    refuse_root.refuse = "root";
    traverse_test_tree(*root, refuse_root);
    EXPECT_EQ(refuse_root.events, std::vector<std::string>{"start root"});

    walk_recorder refuse_sub;
    // Refusing an inner suite skips just that branch. The walk goes on with c1, and root is still
    // finished.
    refuse_sub.refuse = "sub";
    traverse_test_tree(*root, refuse_sub);
    EXPECT_EQ(refuse_sub.events,
              (std::vector<std::string>{"start root", "start sub", "visit c1", "finish root"}));
}

TEST_F(TestTree, AbortFinishesEveryStartedSuiteAndStopsTheWalk) {
    test_suite* const root = new test_suite("root");
    test_suite* const sub = new test_suite("sub");
    sub->add(make_case("s1"));
    sub->add(make_case("s2"));
    root->add(sub);
    root->add(make_case("c1"));
    walk_recorder recorder;
    recorder.abort_at = "s1";
    // The abort is passed on to the caller, but suites already started are finished first, from
    // the inside out. Neither s2 nor c1 is reached.
    EXPECT_THROW(traverse_test_tree(*root, recorder), test_aborted);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start root", "start sub", "visit s1", "finish sub", "finish root"}));
}

TEST_F(TestTree, OtherExceptionsLeaveTheWalkWithoutFinishingSuites) {
    test_suite* const root = new test_suite("root");
    root->add(make_case("c1"));
    root->add(make_case("c2"));
    walk_recorder recorder;
    recorder.fail_at = "c1";
    // Only test_aborted gets the finishing treatment. A runtime_error passes straight through, so
    // "finish root" is missing from the list.
    EXPECT_THROW(traverse_test_tree(*root, recorder), std::runtime_error);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start root", "visit c1"}));
}

TEST_F(TestTree, WalkByIdentifierOfAnUnknownUnitFails) {
    walk_recorder recorder;
    // The identifier is looked up before the visitor is called, so a failed lookup leaves the
    // recorder empty.
    EXPECT_THROW(traverse_test_tree(unit_id(0xFEFE), recorder), std::logic_error);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(TestTree, DependsOnRecordsThePrerequisiteIdentifiers) {
    test_case* const first = make_case("first");
    test_suite* const second = new test_suite("second");
    test_case* const dependent = make_case("dependent");
    dependent->depends_on(first);
    dependent->depends_on(second);
    // Cases and suites are both stored by identifier, in the order of the depends_on calls.
    EXPECT_EQ(dependent->prerequisites, (std::list<unit_id>{first->identifier, second->identifier}));
}

TEST_F(TestTree, DependenciesPassWithoutPrerequisitesAndFailOnOneNotRun) {
    test_case* const free = make_case("free");
    EXPECT_TRUE(free->check_dependencies());
    test_case* const never_run = make_case("never run");
    test_case* const dependent = make_case("dependent");
    dependent->depends_on(never_run);
    // Creating a prerequisite is not enough. Until it has been run, the dependent case does not
    // count as ready.
    EXPECT_FALSE(dependent->check_dependencies());
}

// Applies the shuffle the walk uses to a copy of the members.
std::vector<std::string> shuffle_names(std::vector<std::string> names) {
    // Each position from the second on swaps with a random one at or before it, itself included.
    // Nine names take eight draws. The number and order of draws must match those of the walk, or
    // every later expectation is off.
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::size_t const j = static_cast<std::size_t>(std::rand()) % (i + 1);
        std::swap(names[i], names[j]);
    }
    return names;
}

std::vector<std::string> visited_cases(walk_recorder const& recorder) {
    std::vector<std::string> names;
    // The prefix "visit " is six characters long, so "visit a" gives "a"; start and finish events
    // are left out.
    for (std::string const& event : recorder.events)
        if (event.compare(0, 6, "visit ") == 0)
            names.push_back(event.substr(6));
    return names;
}

TEST_F(TestTree, SeededWalkShufflesEveryWalkAnewWithRand) {
    init_parameters({"--random=5"});
    std::vector<std::string> const declared = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    test_suite* const root = new test_suite("root");
    for (std::string const& name : declared)
        root->add(make_case(name.c_str()));

    // Both expected orders are worked out before any walk, from one seeding. The first uses draws
    // 1 to 8 and the second draws 9 to 16, just as two walks in a row would.
    std::srand(5);
    std::vector<std::string> const first_expected = shuffle_names(declared);
    std::vector<std::string> const second_expected = shuffle_names(declared);
    // If the two orders were equal, the test could not tell a fresh shuffle from a repeated one.
    ASSERT_NE(first_expected, second_expected);

    // Rewinds the sequence so the walks get the same numbers as the calculation above. Nothing
    // between here and the second walk may call rand.
    std::srand(5);
    walk_recorder first;
    traverse_test_tree(*root, first);
    walk_recorder second;
    traverse_test_tree(*root, second);
    EXPECT_EQ(visited_cases(first), first_expected);
    EXPECT_EQ(visited_cases(second), second_expected);
    EXPECT_EQ(first.events.front(), "start root");
    EXPECT_EQ(first.events.back(), "finish root");

    // The shuffle is not written back: after two shuffled walks the suite still lists its children
    // as they were added.
    std::vector<std::string> declared_order;
    for (unit_id id : root->children)
        declared_order.push_back(framework::get<test_case>(id).unit_name);
    EXPECT_EQ(declared_order, declared);
}

TEST_F(TestTree, UnseededWalkDrawsNoRandomNumbers) {
    test_suite* const root = new test_suite("root");
    for (char const* name : {"a", "b", "c"})
        root->add(make_case(name));
    std::srand(11);
    // Takes the first number after the seed and then seeds again. If that same number is still
    // next after the walk, the walk has drawn none.
    int const next = std::rand();
    std::srand(11);
    walk_recorder recorder;
    traverse_test_tree(*root, recorder);
    EXPECT_EQ(visited_cases(recorder), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::rand(), next);
}

} // namespace
