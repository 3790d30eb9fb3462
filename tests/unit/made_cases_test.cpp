// The test cases the registry makes in blocks: registered like any other, destroyed in place by the
// framework, and told apart from cases made with new.
#include <orvel/test/detail/made_cases.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvel::unit_test;

int s_runs = 0;
void count_run() { ++s_runs; }

TEST(made_cases, are_registered_run_their_body_and_leave_the_registry_when_destroyed) {
    // More than one block's worth, so that cases of several blocks are destroyed.
    std::vector<test_case*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(ut_detail::make_case("made_" + std::to_string(i), &count_run));
    for (std::size_t i = 0; i < made.size(); ++i) {
        test_case const& registered = framework::get<test_case>(made[i]->identifier);
        EXPECT_EQ(&registered, made[i]);
        EXPECT_EQ(registered.unit_name, "made_" + std::to_string(i));
    }
    s_runs = 0;
    made[0]->body();
    made[299]->body();
    EXPECT_EQ(s_runs, 2);

    // Destroyed from the last to the first, so that the block looked at last is seldom the right one.
    for (auto tc = made.rbegin(); tc != made.rend(); ++tc) {
        unit_id const id = (*tc)->identifier;
        EXPECT_TRUE(ut_detail::destroy_made_case(**tc));
        EXPECT_THROW(framework::get<test_case>(id), std::logic_error);
    }
    ut_detail::release_made_cases();
}

TEST(made_cases, many_cases_fill_several_mapped_blocks_and_are_all_registered_and_destroyed) {
    // Beyond the first small block, each block is a mapping of about 11,000 cases.
    std::vector<test_case*> made;
    for (int i = 0; i < 30000; ++i)
        made.push_back(ut_detail::make_case("many", &count_run));
    s_runs = 0;
    for (test_case* tc : made) {
        EXPECT_EQ(&framework::get<test_case>(tc->identifier), tc);
        tc->body();
    }
    EXPECT_EQ(s_runs, 30000);
    for (test_case* tc : made)
        ASSERT_TRUE(ut_detail::destroy_made_case(*tc));
    ut_detail::release_made_cases();
}

TEST(made_cases, a_case_made_with_new_is_left_to_its_owner) {
    test_case* const made = ut_detail::make_case("in_a_block", &count_run);
    test_case* const owned = new test_case("owned", callback0<ut_detail::unused>([] {}));
    EXPECT_FALSE(ut_detail::destroy_made_case(*owned));
    EXPECT_EQ(&framework::get<test_case>(owned->identifier), owned);
    delete owned;
    EXPECT_TRUE(ut_detail::destroy_made_case(*made));
    ut_detail::release_made_cases();
}

} // namespace
