// The files of Bazel's test protocol: the shard status file is touched and the premature-exit
// file exists from the start of a run until its normal end.
#include <orvel/test/framework.hpp>
#include <orvel/test/run_control.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace rc = orvel::unit_test::run_control;

namespace {

bool exists(std::string const& path) { return access(path.c_str(), F_OK) == 0; }

// Prepares a run of the library's own test tree as main does, with the given option.
void init_framework(char const* option) {
    std::string program = "prog";
    std::string argument = option;
    char* argv[] = {&program[0], &argument[0], nullptr};
    orvel::unit_test::framework::init(2, argv);
    orvel::unit_test::framework::reset_observers();
}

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
    init_framework("--log_level=error");
    EXPECT_TRUE(exists(dir + "/shard_status"));
    EXPECT_TRUE(exists(dir + "/premature"));
    rc::finish();
    EXPECT_FALSE(exists(dir + "/premature"));
    EXPECT_TRUE(exists(dir + "/shard_status"));
}

TEST_F(BazelFiles, ListingTheTestsIsNoRunAndEndsTheProgram) {
    // Listing ends the program before any of the run is prepared.
    EXPECT_EXIT(init_framework("--list_content=paths"), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(exists(dir + "/premature"));
    EXPECT_FALSE(exists(dir + "/shard_status"));
}

TEST(Help, EndsTheProgramAfterTheSummaryBeforeTheTreeIsBuilt) {
    std::string program = "prog";
    std::string help = "--help";
    char* argv[] = {&program[0], &help[0], nullptr};
    EXPECT_EXIT(
        {
            orvel::unit_test::framework::init(2, argv);
            std::fputs("init returned", stderr);
        },
        ::testing::ExitedWithCode(0), "^$");
}
