// The files of Bazel's test protocol: the shard status file is touched and the premature-exit
// file exists from the start of a run until its normal end.
#include <orvel/test/run_control.hpp>

#include "support/runtime_options.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace rc = orvel::unit_test::run_control;

namespace {

bool exists(std::string const& path) { return access(path.c_str(), F_OK) == 0; }

class BazelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char dir_template[] = "/tmp/orvel-run-control-XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir = dir_template;
        setenv("TEST_SHARD_STATUS_FILE", (dir + "/shard_status").c_str(), 1);
        setenv("TEST_PREMATURE_EXIT_FILE", (dir + "/premature").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TEST_SHARD_STATUS_FILE");
        unsetenv("TEST_PREMATURE_EXIT_FILE");
        std::remove((dir + "/shard_status").c_str());
        std::remove((dir + "/premature").c_str());
        rmdir(dir.c_str());
    }

    std::string dir;
};

} // namespace

TEST_F(BazelFiles, ARunTouchesTheStatusFileAndKeepsThePrematureExitFileUntilItsEnd) {
    test_support::init_parameters({});
    rc::prepare();
    EXPECT_TRUE(exists(dir + "/shard_status"));
    EXPECT_TRUE(exists(dir + "/premature"));
    rc::finish();
    EXPECT_FALSE(exists(dir + "/premature"));
    EXPECT_TRUE(exists(dir + "/shard_status"));
}

TEST_F(BazelFiles, ListingTheTestsIsNoRun) {
    test_support::init_parameters({"--list_content=paths"});
    rc::prepare();
    EXPECT_FALSE(exists(dir + "/premature"));
    EXPECT_FALSE(exists(dir + "/shard_status"));
    test_support::init_parameters({});
}
