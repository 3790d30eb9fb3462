// Runs the golden driver on case directories made up on the spot, with golden_fixture as the
// program under test, and checks what the program saw and what the driver wrote or reported.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// exit_code is the driver's own status, or -1 if it did not exit normally; output holds its stdout
// and stderr together. The tests expect 0 for success, 1 for a failed check and 2 for a malformed
// case file.
struct driver_result {
    int exit_code;
    std::string output;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Where the
// difference matters, tests ask has().
std::string read_text(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// driver started afterwards reads it. An existing file is replaced.
void write_text(fs::path const& path, std::string const& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a fresh root with one case directory in it. A test writes the case's files,
// calls run(), and then looks at the driver's result and at the files it left in the case
// directory.
class golden_runner : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "golden-runner-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // root_ can be taken from pattern only afterwards.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
        case_dir_ = root_ / "golden" / "prog" / "case";
        fs::create_directories(case_dir_);
        fs::create_directory(root_ / "tmp");
        // These values play the part of the caller's shell. The driver has to keep the two ORVEL_
        // settings from the program, pass GOLDEN_INHERITED on, and let a case's env file replace
        // GOLDEN_OVERRIDDEN.
        setenv("ORVEL_TEST_LOG_LEVEL", "all", 1);
        setenv("ORVEL_TESTS_TO_RUN", "elsewhere", 1);
        setenv("GOLDEN_INHERITED", "shell", 1);
        setenv("GOLDEN_OVERRIDDEN", "shell", 1);
    }

    void TearDown() override {
        // The environment belongs to the whole test process, so anything left set would leak into
        // later tests. ORVEL_REGENERATE is in the list because run() sets it.
        for (char const* name : {"ORVEL_TEST_LOG_LEVEL", "ORVEL_TESTS_TO_RUN", "GOLDEN_INHERITED",
                                 "GOLDEN_OVERRIDDEN", "ORVEL_REGENERATE"})
            unsetenv(name);
        fs::remove_all(root_);
    }

    void write(char const* name, std::string const& text) { write_text(case_dir_ / name, text); }
    std::string read(char const* name) const { return read_text(case_dir_ / name); }
    bool has(char const* name) const { return fs::exists(case_dir_ / name); }

    // Runs the driver with TMPDIR pointing at a directory of the test, so that what the driver
    // leaves behind can be seen.
    driver_result run(bool regenerate, std::vector<std::string> options = {}) {
        // Unsetting matters as much as setting: a test often regenerates first and compares next,
        // and a variable left over would make the second run rewrite the files instead of checking
        // them.
        if (regenerate)
            setenv("ORVEL_REGENERATE", "1", 1);
        else
            unsetenv("ORVEL_REGENERATE");
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        std::vector<std::string> argv = {GOLDEN_RUNNER_PATH, "--root", root_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        // Options come before the three positional arguments: the case directory, the path of the
        // program and the bare name it is to run under.
        argv.insert(argv.end(), {case_dir_.string(), GOLDEN_FIXTURE_PATH, "prog"});
        // The pointers refer to the strings inside argv, so argv must not change from here until
        // execv. execv also requires the closing null pointer.
        std::vector<char*> argv_ptrs;
        for (std::string& arg : argv)
            argv_ptrs.push_back(&arg[0]);
        argv_ptrs.push_back(nullptr);
        // Kept beside tmp and not inside it, because driver_left_nothing() expects that directory
        // to be empty.
        fs::path const output = root_ / "driver-output";
        pid_t const pid = fork();
        if (pid == 0) {
            int const fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Both streams share one open file and therefore one offset, so messages from either
            // are appended in order and do not overwrite each other.
            dup2(fd, 1);
            dup2(fd, 2);
            execv(argv_ptrs[0], argv_ptrs.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stream buffers that the child copied from the test process.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        unsetenv("TMPDIR");
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(output)};
    }

    // Holds when the driver has removed its scratch files, since run() points TMPDIR at this
    // directory.
    bool driver_left_nothing() const { return fs::is_empty(root_ / "tmp"); }

    fs::path root_;
    fs::path case_dir_;
};

TEST_F(golden_runner, regeneration_writes_the_normalised_outputs_and_the_next_run_passes) {
    // The args file has one argument per line, so the fixture receives "print" and then the text
    // to print.
    write("args", "print\nLeaving test case \"t\"; testing time: 15ms\n");
    driver_result const first = run(true);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(read("stdout"), "Leaving test case \"t\"; testing time: <T>\n");
    EXPECT_EQ(read("stderr"), "");
    EXPECT_EQ(read("status"), "0\n");
    driver_result const second = run(false);
    EXPECT_EQ(second.exit_code, 0) << second.output;
    // A passing comparison is silent; any output here would be a difference or a stray message.
    EXPECT_EQ(second.output, "");
    EXPECT_TRUE(driver_left_nothing());
}

// A variant file is an override for a single output: where it exists it is compared, elsewhere the
// common file is used.
TEST_F(golden_runner, a_variant_build_compares_with_the_variant_file_where_the_case_has_one) {
    write("args", "print\nvariant text\n");
    write("stdout", "common text\n");
    write("stderr", "");
    write("status", "0\n");
    EXPECT_EQ(run(false).exit_code, 1) << "the common file differs";
    EXPECT_EQ(run(false, {"--variant", "lib"}).exit_code, 1) << "no variant file: the common file";
    // Regenerating with a variant compares each output with the common file first. Only stdout
    // differs here, so stdout.lib is the one file added.
    driver_result const regenerated = run(true, {"--variant", "lib"});
    ASSERT_EQ(regenerated.exit_code, 0) << regenerated.output;
    EXPECT_EQ(read("stdout"), "common text\n") << "regenerating a variant keeps the common file";
    EXPECT_EQ(read("stdout.lib"), "variant text\n");
    EXPECT_FALSE(has("stderr.lib")) << "an output equal to the common file needs no variant file";
    EXPECT_FALSE(has("status.lib"));
    driver_result const variant = run(false, {"--variant", "lib"});
    EXPECT_EQ(variant.exit_code, 0) << variant.output;
    EXPECT_EQ(run(false).exit_code, 1) << "a build without the variant still uses the common file";
}

TEST_F(golden_runner, a_source_dir_is_removed_from_the_outputs_with_its_slash) {
    // The directory's name has characters that a regular expression would read as operators.
    write("args", "print\n/src/a+b (x)/check.cpp(3): error\n/src/a+b (x)y/other.cpp\n");
    // The slash is part of what is removed, so the first path becomes relative. In the second line
    // "y" follows the directory's name, which makes it another directory, and the line stays
    // whole.
    driver_result const regenerated = run(true, {"--source-dir", "/src/a+b (x)"});
    ASSERT_EQ(regenerated.exit_code, 0) << regenerated.output;
    EXPECT_EQ(read("stdout"), "check.cpp(3): error\n/src/a+b (x)y/other.cpp\n");
}

// One case directory and the outputs expected from it. An empty env or normalise means that the
// file is not written at all.
struct program_view {
    char const* what;
    char const* args;
    char const* env;
    char const* normalise;
    char const* expected_stdout;
    char const* expected_status;
};

void PrintTo(program_view const& v, std::ostream* os) { *os << v.what; }

// golden_runner already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class what_the_program_sees : public golden_runner, public testing::WithParamInterface<program_view> {};

TEST_P(what_the_program_sees, is_set_by_the_case_files_and_nothing_else) {
    program_view const& v = GetParam();
    write("args", v.args);
    if (*v.env != '\0')
        write("env", v.env);
    if (*v.normalise != '\0')
        write("normalise", v.normalise);
    driver_result const first = run(true);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(read("stdout"), v.expected_stdout);
    EXPECT_EQ(read("status"), v.expected_status);
    // Comparing against the files just written shows that what the driver records is what it later
    // accepts.
    driver_result const second = run(false);
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_TRUE(driver_left_nothing());
}

// The newline after the last argument ends it and adds no empty one, while a blank line in between
// does. An env line is split at its first "=", so GOLDEN_CASE gets "a=b". ORVEL_ names are dropped
// from the inherited environment but allowed from the case, as ORVEL_TEST_RANDOM=5 shows. In the
// last row the rule for <T> can match only after the built-in rules have replaced 5mks.
INSTANTIATE_TEST_SUITE_P(
    cases, what_the_program_sees,
    testing::Values(
        program_view{"arguments, one per line, an empty line an empty one, argv[0] the bare name",
                     "args\na b\n\n--x=1\n", "", "",
                     "[0]=<prog>\n[1]=<args>\n[2]=<a b>\n[3]=<>\n[4]=<--x=1>\n", "0\n"},
        program_view{"the environment without the library's settings, plus the case's",
                     "env\nORVEL_TEST_LOG_LEVEL\nORVEL_TESTS_TO_RUN\nORVEL_REGENERATE\nGOLDEN_INHERITED\n"
                     "GOLDEN_OVERRIDDEN\nGOLDEN_CASE\nORVEL_TEST_RANDOM\n",
                     "GOLDEN_OVERRIDDEN=case\nGOLDEN_CASE=a=b\n\nORVEL_TEST_RANDOM=5\n", "",
                     "ORVEL_TEST_LOG_LEVEL unset\nORVEL_TESTS_TO_RUN unset\nORVEL_REGENERATE unset\n"
                     "GOLDEN_INHERITED=shell\nGOLDEN_OVERRIDDEN=case\nGOLDEN_CASE=a=b\nORVEL_TEST_RANDOM=5\n",
                     "0\n"},
        program_view{"an exit code", "exit\n7\n", "", "", "", "7\n"},
        program_view{"a death by signal", "signal\n15\n", "", "", "", "signal 15\n"},
        program_view{"a scratch directory, shown as a placeholder", "scratch\n", "", "",
                     "<tmp>/scratch.txt\n", "0\n"},
        program_view{"the case's own rules after the built-in ones",
                     "print\nseed: 1234; testing time: 5mks\n", "", "seed: [0-9]+\tseed: <S>\n<T>\tT\n",
                     "seed: <S>; testing time: T\n", "0\n"}));

TEST_F(golden_runner, runs_the_program_in_the_case_directory_with_empty_input) {
    write("args", "where\n");
    ASSERT_EQ(run(true).exit_code, 0);
    // The temporary directory may be reached through a symbolic link, while a program asking for
    // its working directory gets the resolved path; canonical makes the two agree.
    EXPECT_EQ(read("stdout"), fs::canonical(case_dir_).string() + "\n0 bytes on stdin\n");
}

// Three million bytes on each stream are far more than a pipe usually holds. A driver that read
// one stream to its end before the other would leave the program stuck on a full pipe.
TEST_F(golden_runner, reads_large_outputs_of_both_streams_without_blocking) {
    write("args", "flood\n3000000\n");
    driver_result const result = run(true);
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read("stdout"), std::string(3000000, 'x'));
    EXPECT_EQ(read("stderr"), std::string(3000000, 'x'));
}

TEST_F(golden_runner, a_difference_fails_with_a_diff_that_shows_control_bytes) {
    write("args", "args\na b\nc\n");
    ASSERT_EQ(run(true).exit_code, 0);
    write("stdout", "[0]=<prog>\n[1]=<args>\n[2]=<a\tb>\n[3]=<c>\n");
    driver_result const result = run(false);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("stdout differs from " + (case_dir_ / "stdout").string() +
                                 " at line 3, column 7:\n"),
              std::string::npos)
        << result.output;
    // Lines with "-" come from the expected file and lines with "+" from the program. The tab is
    // shown as \t, since it would otherwise look like the space.
    EXPECT_NE(result.output.find(" [1]=<args>\n-[2]=<a\\tb>\n+[2]=<a b>\n [3]=<c>\n"), std::string::npos)
        << result.output;
    // A comparing run must leave the expected file as it was, even when it fails.
    EXPECT_EQ(read("stdout"), "[0]=<prog>\n[1]=<args>\n[2]=<a\tb>\n[3]=<c>\n");
}

TEST_F(golden_runner, a_different_status_or_missing_newline_fails) {
    write("args", "exit\n3\n");
    ASSERT_EQ(run(true).exit_code, 0);
    // Only the final newline is missing, so both sides show "3" and the diff needs its extra
    // remark to tell them apart.
    write("status", "3");
    driver_result const result = run(false);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("-3\n\\ No newline at end of file\n+3\n"), std::string::npos)
        << result.output;
}

TEST_F(golden_runner, a_missing_expected_file_fails_unless_regenerating) {
    write("args", "exit\n0\n");
    driver_result const result = run(false);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("missing expected file " + (case_dir_ / "status").string()),
              std::string::npos)
        << result.output;
}

TEST_F(golden_runner, a_program_over_its_time_limit_is_killed_and_fails) {
    write("args", "sleep\n30\n");
    write("timeout", "1\n");
    auto const start = std::chrono::steady_clock::now();
    driver_result const result = run(true);
    // The program would sleep for 30 seconds, so finishing in under 10 proves that it was stopped
    // and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, "prog did not finish within 1 s and was killed\n");
    // A run that timed out records nothing, even when regenerating; otherwise a cut-off output
    // would become the expected one.
    EXPECT_FALSE(has("stdout"));
    EXPECT_TRUE(driver_left_nothing());
}

TEST_F(golden_runner, the_signal_is_sent_once_the_program_has_created_its_file) {
    write("args", "wait_for_signal\n");
    // Names the signal and the file to wait for. Sending it before the file exists could end the
    // program before it is ready.
    write("signal", "TERM ready\n");
    auto const start = std::chrono::steady_clock::now();
    driver_result const result = run(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // Death by the requested signal is an ordinary result: it goes into the status file, and the
    // driver itself succeeds.
    EXPECT_EQ(read("status"), "signal 15\n");
    EXPECT_TRUE(driver_left_nothing());
}

TEST_F(golden_runner, malformed_case_files_are_setup_errors) {
    struct bad_file {
        char const* name;
        char const* content;
        char const* message;
    };
    // Exit code 2 sets these apart from a failed comparison. An empty variable name, a zero or
    // suffixed time limit, a signal without a file to wait for, STOP, and a file name that leads
    // out of its directory are all refused.
    bad_file const cases[] = {
        {"env", "NO_EQUALS\n", "env: expected NAME=VALUE"},
        {"env", "=value\n", "env: expected NAME=VALUE"},
        {"timeout", "0\n", "timeout: expected a positive number of seconds"},
        {"timeout", "5s\n", "timeout: expected a positive number of seconds"},
        {"normalise", "no tab\n", "normalise: line 1: expected REGEX<TAB>REPLACEMENT"},
        {"xml", "stdin\n", "xml: expected \"stdout\" or \"stderr\""},
        {"signal", "TERM\n", "signal: expected a signal name"},
        {"signal", "STOP ready\n", "signal: expected a signal name"},
        {"signal", "TERM ../ready\n", "signal: expected a signal name"},
    };
    write("args", "exit\n0\n");
    for (bad_file const& c : cases) {
        write(c.name, c.content);
        driver_result const result = run(true);
        EXPECT_EQ(result.exit_code, 2) << c.name << ": " << c.content;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // Removed before the next round, so that each run meets a single malformed file and the
        // message can only come from that one.
        fs::remove(case_dir_ / c.name);
    }
}

TEST_F(golden_runner, a_wrapper_runs_the_program_under_its_bare_name) {
    write("args", "args\nx\n");
    // The words up to "--" form the wrapper's command; the case directory follows directly, so the
    // end has to be marked. env starts a command under the word it was given, so [0]=<prog> shows
    // that it was given the bare name and not the fixture's path.
    driver_result const result = run(true, {"--wrapper", "env", "-u", "GOLDEN_INHERITED", "--"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read("stdout"), "[0]=<prog>\n[1]=<args>\n[2]=<x>\n");
}

TEST_F(golden_runner, an_output_listed_as_xml_must_be_well_formed) {
    // The configuration stops when xmllint is missing, so it is there: its absence is a failure.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is not on the PATH";
    write("xml", "stdout\n");
    write("args", "print\n<a><b/></a>\n");
    driver_result const good = run(true);
    EXPECT_EQ(good.exit_code, 0) << good.output;
    write("args", "print\n<a><b></a>\n");
    // The check also applies when regenerating, so output that is not well-formed cannot be
    // recorded without a failure.
    driver_result const bad = run(true);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.output.find("stdout is not well-formed XML"), std::string::npos) << bad.output;
}

TEST_F(golden_runner, an_xml_output_is_checked_against_a_schema_from_the_root) {
    // The configuration stops when xmllint is missing, so it is there: its absence is a failure.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is not on the PATH";
    write_text(root_ / "log.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                  "<xs:element name=\"a\" type=\"xs:integer\"/></xs:schema>\n");
    // The schema's name is relative to the directory given by --root, where the file was just
    // written, and not to the case directory.
    write("xml", "stdout log.xsd\n");
    write("args", "print\n<a>12</a>\n");
    driver_result const good = run(true);
    EXPECT_EQ(good.exit_code, 0) << good.output;
    // Still well-formed XML, so only the schema, which asks for an integer, can reject it.
    write("args", "print\n<a>twelve</a>\n");
    driver_result const bad = run(true);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.output.find("stdout is not valid against log.xsd"), std::string::npos) << bad.output;
}

} // namespace
