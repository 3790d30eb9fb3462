/*
 * Times 500 exit checks, then 500 abort checks; the style is set first so both use it.
 */
#include "timing.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

TEST(death, checks) {
    GTEST_FLAG_SET(death_test_style, "fast");
    death_bench::time_checks("exit", [] { EXPECT_EXIT(_exit(3), testing::ExitedWithCode(3), ""); });
    death_bench::time_checks("abort", [] { EXPECT_DEATH(std::abort(), ""); });
}
