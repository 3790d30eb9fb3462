// Selection of test units by a --run_test selection, and sharding of what it selects.
#include <orvel/test/framework.hpp>
#include <orvel/test/test_selection.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel::unit_test;
using test_support::make_case;
using test_support::make_suite;

namespace {

// root: alpha/{one, two, deep/{one}}, beta/{a*b, c/d}, gamma (labelled), off (disabled)
struct tree {
    // Declared order matters here: the expected lists in the tests follow it, and
    // ADisabledCaseRunsOnlyWhenNamedWithoutWildcards takes off as the last child of root, so a new
    // member goes before it.
    tree() {
        test_case* const gamma = make_case("gamma");
        gamma->labels = {"slow", "net"};
        test_case* const off = make_case("off");
        off->disabled = true;
        test_suite* const beta = make_suite("beta", {make_case("a*b"), make_case("c/d")});
        // The label sits on the suite and not on its cases, so that the row "@fast" shows a label
        // reaching the cases below.
        beta->labels = {"fast"};
        root = make_suite("root", {make_suite("alpha", {make_case("one"), make_case("two"),
                                                        make_suite("deep", {make_case("one")})}),
                                   beta, gamma, off});
    }

    // The paths of the selected test cases, in declared order; a trailing '!' marks one selected by name.
    std::vector<std::string> selected(test_suite const& ts) const {
        std::vector<std::string> paths;
        for (unit_id const id : ts.children) {
            test_unit const& member = framework::get<test_unit>(id);
            // An unselected suite ends the walk, so a case left selected below it would be missing
            // from the result and the caller's comparison would fail.
            if (!member.selected)
                continue;
            if (member.unit_type == unit_type_suite) {
                std::vector<std::string> const below = selected(static_cast<test_suite const&>(member));
                // A suite may be selected only for the sake of a case below it. The expectation
                // does not stop the walk, so the caller still gets the full list to compare.
                EXPECT_FALSE(below.empty()) << member.full_path() << " is selected without a selected case";
                paths.insert(paths.end(), below.begin(), below.end());
            } else {
                // Paths come out escaped, which is why the tables expect beta/a\*b for the name
                // a*b.
                paths.push_back(member.full_path() + (member.selected_by_name ? "!" : ""));
            }
        }
        return paths;
    }

    // Not deleted here, as units belong to the framework. A derived struct or a test may point it
    // at another tree, and the one built by the constructor is then simply not used.
    test_suite* root;
};

using paths = std::vector<std::string>;

} // namespace

TEST(TestSelection, PatternsSelectWhatTheyMatchAndEverythingBelow) {
    struct row {
        char const* selection;
        paths expected;
    };
    row const rows[] = {
        {"", {"alpha/one", "alpha/two", "alpha/deep/one", "beta/a\\*b", "beta/c\\/d", "gamma", "off"}},
        {"alpha/one", {"alpha/one!"}},
        {"alpha", {"alpha/one", "alpha/two", "alpha/deep/one"}},
        {"alpha/*", {"alpha/one", "alpha/two", "alpha/deep/one"}},
        {"*/one", {"alpha/one"}},
        {"*/*/one", {"alpha/deep/one"}},
        {"a*a/t*", {"alpha/two"}},
        {"*", {"alpha/one", "alpha/two", "alpha/deep/one", "beta/a\\*b", "beta/c\\/d", "gamma", "off"}},
        {"!alpha", {"beta/a\\*b", "beta/c\\/d", "gamma", "off"}},
        {"alpha,!alpha/deep,!*/two", {"alpha/one"}},
        {"@slow", {"gamma"}},
        {"@fast", {"beta/a\\*b", "beta/c\\/d"}},
        {"@s*", {"gamma"}},
        {"!@fast,!@net", {"alpha/one", "alpha/two", "alpha/deep/one", "off"}},
        {"beta/a\\*b", {"beta/a\\*b!"}},
        {"beta/a*b", {"beta/a\\*b"}},
        {"beta/c\\/d,gamma", {"beta/c\\/d!", "gamma!"}},
        {"gamma,,", {"gamma!"}},
        {"off", {"off!"}},
        {"o*", {"off"}},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.selection);
        // A new tree for each row, so that no row depends on the marks left by the one before.
        tree t;
        select_test_units(*t.root, r.selection);
        EXPECT_EQ(t.selected(*t.root), r.expected);
        EXPECT_TRUE(t.root->selected);
    }
}

TEST(TestSelection, ADisabledCaseRunsOnlyWhenNamedWithoutWildcards) {
    tree t;
    select_test_units(*t.root, "o*");
    // The reference is kept over all three selections, so the checks below follow one and the same
    // unit.
    test_unit const& off = framework::get<test_unit>(t.root->children.back());
    EXPECT_TRUE(off.selected);
    EXPECT_TRUE(off.is_disabled());
    // Naming the case lifts its disabling, which the pattern "o*" did not do although it selected
    // the case.
    select_test_units(*t.root, "off");
    EXPECT_FALSE(off.is_disabled());
    // The disabling comes back with the next selection that does not name the case: each call
    // starts from the state the tree was built with, not from the last result.
    select_test_units(*t.root, "gamma");
    EXPECT_FALSE(off.selected);
    EXPECT_TRUE(off.is_disabled());
}

TEST(TestSelection, ASelectionThatMatchesNothingIsAnErrorNamingIt) {
    // In turn: a name that does not exist, a path that goes on below a case, an exclusion that
    // leaves nothing, a label nobody carries, and a name found only deeper in the tree, since
    // "one" would have to be a direct member of root.
    for (char const* selection : {"known_bug", "alpha/one/extra", "!*", "@none", "one"}) {
        SCOPED_TRACE(selection);
        tree t;
        try {
            select_test_units(*t.root, selection);
            // Reached only if the selection returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (setup_error const& e) {
            EXPECT_EQ(e.what(), std::string("no test case matches the selection \"") + selection + "\"");
        }
    }
}

TEST(TestSelection, ShardsSplitTheSelectedCasesByPositionAndTogetherHoldEachOnce) {
    paths const all = {"alpha/one", "alpha/two", "alpha/deep/one", "beta/a\\*b", "beta/c\\/d",
                       "gamma",     "off"};
    // The counts cover a single shard, uneven splits, one case per shard (7) and more shards than
    // cases: with 9, shards 7 and 8 are empty, which is no error.
    for (unsigned long count : {1ul, 2ul, 3ul, 7ul, 9ul}) {
        paths joined;
        for (unsigned long index = 0; index < count; ++index) {
            tree t;
            select_test_units(*t.root, "", index, count);
            paths const shard = t.selected(*t.root);
            // Cases are dealt out in turn. Shard 1 of 3 holds positions 1 and 4 of the full list,
            // alpha/two and beta/c\/d.
            for (std::size_t i = 0; i < shard.size(); ++i)
                EXPECT_EQ(shard[i], all[index + i * count]) << "shard " << index << "/" << count;
            joined.insert(joined.end(), shard.begin(), shard.end());
        }
        // The positions checked above differ between shards, so the right total means that no case
        // is missing.
        EXPECT_EQ(joined.size(), all.size()) << count << " shards";
    }
    tree t;
    // Positions count among the selected cases, not in the whole tree: alpha/one, alpha/two,
    // alpha/deep/one and gamma are 0 to 3, and shard 1 of 2 takes 1 and 3.
    select_test_units(*t.root, "alpha,gamma", 1, 2);
    EXPECT_EQ(t.selected(*t.root), (paths{"alpha/two", "gamma!"}));
}

TEST(TestSelection, LeftOutCasesTakeTheirExpectedFailuresOutOfTheirSuites) {
    test_suite* const inner = make_suite("inner", {});
    // The second argument is the number of failures the case is expected to have. A suite carries
    // the sum of its members, so root reaches 2 + 1 = 3 through inner.
    inner->add(make_case("expects_two"), 2);
    inner->add(make_case("expects_one"), 1);
    test_suite* const root = make_suite("root", {});
    root->add(inner);
    root->add(make_case("plain"));
    ASSERT_EQ(root->expected_failures, 3u);
    select_test_units(*root, "inner/expects_one,plain");
    // Leaving out expects_two takes its 2 away on both levels, 3 - 2 = 1. Otherwise the suites
    // would go on expecting failures of a case that does not run.
    EXPECT_EQ(inner->expected_failures, 1u);
    EXPECT_EQ(root->expected_failures, 1u);
}

TEST(TestSelection, EveryCasePathSelectsExactlyThatCase) {
    // Names with every character the path syntax gives a meaning to.
    test_suite* const odd =
        make_suite("a/b, c*", {make_case("!x"), make_case("@y"), make_case("back\\slash")});
    // The name !x occurs twice, here and within odd, so only the whole path tells the two apart.
    test_suite* const root = make_suite("root", {odd, make_case("plain"), make_case("!x")});
    std::vector<test_unit const*> cases;
    for (unit_id const id : odd->children)
        cases.push_back(&framework::get<test_unit>(id));
    // Child 0 of root is the suite odd, whose cases are already in the list.
    cases.push_back(&framework::get<test_unit>(root->children[1]));
    cases.push_back(&framework::get<test_unit>(root->children[2]));
    for (test_unit const* tc : cases) {
        std::string const path = tc->full_path();
        SCOPED_TRACE(path);
        // All rounds share one tree, so each selection also has to undo the one before it.
        select_test_units(*root, path);
        for (test_unit const* other : cases) {
            EXPECT_EQ(other->selected, other == tc) << other->full_path();
            // The escaped path must count as a name and not as a pattern, or a disabled case could
            // not be enabled by its own path.
            EXPECT_EQ(other->selected_by_name, other == tc) << other->full_path();
        }
    }
}

TEST(TestSelection, WildcardsMatchWholeNamesOnly) {
    struct row {
        char const* selection;
        paths expected;
    };
    // A fixed start and end that overlap in a short name do not match it, and a wildcard may stand
    // for nothing at either end or in the middle.
    row const rows[] = {
        {"*_words", {"x_words"}},        {"ab*ba", {"abba"}},
        {"*one*", {"one", "alpha_one"}}, {"a*b*c", {"abc"}},
        {"*b*", {"aba", "abba", "abc"}},
    };
    // In "ab*ba" the wildcard stands for nothing in abba, while aba is refused because its one b
    // would have to serve both the start and the end.
    for (row const& r : rows) {
        SCOPED_TRACE(r.selection);
        test_suite* const root =
            make_suite("root", {make_case("one"), make_case("alpha_one"), make_case("aba"), make_case("abba"),
                                make_case("abc"), make_case("x_words")});
        // Only selected() is wanted from this tree, so its own root is replaced by the one built
        // above.
        tree t;
        t.root = root;
        select_test_units(*root, r.selection);
        EXPECT_EQ(t.selected(*root), r.expected);
    }
}

namespace {

// root: use/{reads, writes, free}, setup/{opens, fills}, other; reads needs writes, writes needs
// setup, and other needs use/free.
struct dependent_tree : tree {
    // The constructor of tree runs first and builds its own root, which is then replaced. The
    // dependencies cover a case in the same suite, a whole suite, and a case inside another suite.
    dependent_tree() {
        test_case* const reads = make_case("reads");
        test_case* const writes = make_case("writes");
        test_case* const free = make_case("free");
        test_suite* const setup = make_suite("setup", {make_case("opens"), make_case("fills")});
        test_case* const other = make_case("other");
        root = make_suite("root", {make_suite("use", {reads, writes, free}), setup, other});
        reads->depends_on(writes);
        writes->depends_on(setup);
        other->depends_on(free);
    }
};

} // namespace

TEST(TestSelection, ASelectedCaseBringsItsPrerequisitesTransitively) {
    struct row {
        char const* selection;
        paths expected;
    };
    // Prerequisites are followed to the end: use/reads brings use/writes, which brings both cases
    // of setup. They are listed in declared order and without '!', as nobody named them. Nothing
    // goes the other way: setup/fills brings neither its sibling nor the cases that need setup.
    row const rows[] = {
        {"use/reads", {"use/reads!", "use/writes", "setup/opens", "setup/fills"}},
        {"use/writes", {"use/writes!", "setup/opens", "setup/fills"}},
        {"other", {"use/free", "other!"}},
        {"setup/fills", {"setup/fills!"}},
        // What a case needs runs even where the patterns leave it out.
        {"use,!use/writes,!setup", {"use/reads", "use/writes", "use/free", "setup/opens", "setup/fills"}},
        {"!use", {"use/free", "setup/opens", "setup/fills", "other"}},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.selection);
        dependent_tree t;
        select_test_units(*t.root, r.selection);
        EXPECT_EQ(t.selected(*t.root), r.expected);
    }
}

TEST(TestSelection, ACaseAndItsPrerequisitesShareOneShard) {
    struct row {
        char const* selection;
        unsigned long index;
        unsigned long count;
        paths expected;
    };
    // Groups, by their first case: {reads, writes, opens, fills}, {free, other}.
    row const rows[] = {
        {"", 0, 2, {"use/reads", "use/writes", "setup/opens", "setup/fills"}},
        {"", 1, 2, {"use/free", "other"}},
        {"", 1, 3, {"use/free", "other"}},
        {"", 2, 3, {}},
        {"use/writes,other", 0, 2, {"use/writes!", "setup/opens", "setup/fills"}},
        {"use/writes,other", 1, 2, {"use/free", "other!"}},
    };
    for (row const& r : rows) {
        // Several rows share a selection, so the trace needs the shard as well to tell them apart.
        SCOPED_TRACE(std::string(r.selection) + " shard " + std::to_string(r.index) + "/" +
                     std::to_string(r.count));
        dependent_tree t;
        // Whole groups are dealt out instead of single cases, so no case is parted from what it
        // needs. With "" there are two groups, hence shard 2 of 3 is empty; with
        // "use/writes,other" they are {writes, opens, fills} and {free, other}.
        select_test_units(*t.root, r.selection, r.index, r.count);
        EXPECT_EQ(t.selected(*t.root), r.expected);
    }
}

// Such prerequisites are refused when the run starts; the selection leaves them as they are.
TEST(TestSelection, PrerequisitesOutsideTheRootOrAroundTheCaseBringNothing) {
    // Never added to root, so it lies outside the tree the selection works on.
    test_case* const outside = make_case("outside");
    test_case* const inner = make_case("inner");
    test_suite* const around = make_suite("around", {inner, make_case("sibling")});
    test_case* const lone = make_case("lone");
    test_suite* const root = make_suite("root", {around, lone, make_case("rest")});
    inner->depends_on(outside);
    lone->depends_on(outside);
    // The suite encloses the case itself. Following this dependency would bring in sibling.
    inner->depends_on(around);
    test_case* const gone = make_case("gone");
    lone->depends_on(gone);
    // The dependency of lone now points to a unit that no longer exists, and the selection has to
    // get past it.
    delete gone;
    tree t;
    t.root = root;
    select_test_units(*root, "around/inner,lone");
    // The list shows that sibling and rest stay out. It cannot show outside, since selected()
    // walks only what is below root.
    EXPECT_EQ(t.selected(*root), (paths{"around/inner!", "lone!"}));
}
