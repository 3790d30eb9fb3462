/*
 * Checks how runtime_config::init fills process-wide settings from the command line and the
 * environment, and what it does to the argument vector on the way. A typical test builds an
 * arguments object, calls init through init_with and compares the resulting snapshot with a
 * default one that was changed only where a change is expected. The table parameter_cases ties a
 * variable, an option and a value to that change, and several tests loop over it. Stored values
 * outlive a test, so the test of the state before init has to come first. The fixture clears the
 * variables for each test, and loops that set one unset it before the next row.
 */
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include "support/cleared_environment.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace rtc = orvel::unit_test::runtime_config;
using namespace orvel::unit_test;

namespace {

// Every stored value at once, so that a test sees a parameter leaking into another.
struct snapshot {
    // The initialisers are the values init must store when nothing is given, so a
    // default-constructed snapshot is the expected result of an empty command line and
    // environment. They are not the values before init, where catch_sys_errors reads false and
    // detect_memory_leak 0.
    int log_level = level_invalid;
    bool no_result_code = false;
    int report_level = report_level_unset;
    std::string test_to_run;
    bool save_pattern = false;
    bool show_build_info = false;
    bool show_progress = false;
    bool catch_sys_errors = true;
    int report_format = output_plain;
    int log_format = output_plain;
    long detect_memory_leak = 1;
    int random_seed = 0;

    static snapshot current() {
        snapshot s;
        s.log_level = rtc::log_level();
        s.no_result_code = rtc::no_result_code();
        s.report_level = rtc::report_level();
        // Copied into a string because the stored range points into the argument or environment
        // text, which may be gone by the time snapshots are compared.
        s.test_to_run = rtc::test_to_run().to_string<std::string>();
        s.save_pattern = rtc::save_pattern();
        s.show_build_info = rtc::show_build_info();
        s.show_progress = rtc::show_progress();
        s.catch_sys_errors = rtc::catch_sys_errors();
        s.report_format = rtc::report_format();
        s.log_format = rtc::log_format();
        s.detect_memory_leak = rtc::detect_memory_leak();
        s.random_seed = rtc::random_seed();
        return s;
    }

    // Equality goes through this tuple of references. A new parameter has to be added to the
    // fields, to current(), here and to PrintTo; if it is left out here, a wrong value in it goes
    // unnoticed.
    auto tied() const {
        return std::tie(log_level, no_result_code, report_level, test_to_run, save_pattern, show_build_info,
                        show_progress, catch_sys_errors, report_format, log_format, detect_memory_leak,
                        random_seed);
    }
    friend bool operator==(snapshot const& a, snapshot const& b) { return a.tied() == b.tied(); }

    // Found by googletest through argument-dependent lookup when a comparison fails. The test name
    // is cut to 40 characters because some tests store 100000 of them; the full length is printed
    // beside it.
    friend void PrintTo(snapshot const& s, std::ostream* os) {
        std::string run = s.test_to_run.size() > 40 ? s.test_to_run.substr(0, 40) + "..." : s.test_to_run;
        *os << "{log_level " << s.log_level << ", no_result_code " << s.no_result_code << ", report_level "
            << s.report_level << ", test_to_run \"" << run << "\" (" << s.test_to_run.size()
            << " chars), save_pattern " << s.save_pattern << ", show_build_info " << s.show_build_info
            << ", show_progress " << s.show_progress << ", catch_sys_errors " << s.catch_sys_errors
            << ", report_format " << s.report_format << ", log_format " << s.log_format
            << ", detect_memory_leak " << s.detect_memory_leak << ", random_seed " << s.random_seed << "}";
    }
};

// The fixture clears exactly these. A parameter whose variable is not listed would pick up
// whatever the developer's shell has set, and the tests that expect defaults would depend on it.
char const* const all_variables[] = {
    "ORVEL_TEST_LOG_LEVEL",     "ORVEL_TEST_RESULT_CODE",         "ORVEL_TEST_REPORT_LEVEL",
    "ORVEL_TESTS_TO_RUN",       "ORVEL_TEST_SAVE_PATTERN",        "ORVEL_TEST_BUILD_INFO",
    "ORVEL_TEST_SHOW_PROGRESS", "ORVEL_TEST_CATCH_SYSTEM_ERRORS", "ORVEL_TEST_REPORT_FORMAT",
    "ORVEL_TEST_LOG_FORMAT",    "ORVEL_TEST_OUTPUT_FORMAT",       "ORVEL_TEST_DETECT_MEMORY_LEAK",
    "ORVEL_TEST_RANDOM",
};

// An argument vector as a process gets it: argv[0] the program name, a null pointer at argv[argc].
class arguments {
public:
    // The program name goes in before any pointer is taken, since inserting moves the strings and
    // may reallocate them. After this storage_ must not change. One argument "x" gives argc 2 and
    // the three pointers to "prog", to "x" and null.
    explicit arguments(std::vector<std::string> args) : storage_(std::move(args)) {
        storage_.insert(storage_.begin(), "prog");
        // Taking the address of the first character is valid for an empty string too: it is the
        // terminator. One test passes such an argument.
        for (std::string& s : storage_)
            pointers_.push_back(&s[0]);
        pointers_.push_back(nullptr);
        // A second copy of the pointers that init never sees, so tests can tell which of them
        // survived and in what order.
        original_ = pointers_;
        argc_ = static_cast<int>(storage_.size());
    }
    // A copy would hold pointers into the strings of the object it was copied from.
    arguments(arguments const&) = delete;
    arguments& operator=(arguments const&) = delete;

    // Handed out by address because init lowers the count as it removes options.
    int* argc() { return &argc_; }
    // Init rearranges this array in place, so argv() and left() show the shortened vector
    // afterwards.
    char** argv() { return pointers_.data(); }
    // The original pointer of the index-th argument (0 the program name).
    char* original(std::size_t index) const { return original_[index]; }

    // The arguments left after the program name, up to the count.
    std::vector<std::string> left() const {
        // Bounded by the count alone; the null pointer behind it is checked separately through
        // argv().
        std::vector<std::string> out;
        for (int i = 1; i < argc_; ++i)
            out.emplace_back(pointers_[static_cast<std::size_t>(i)]);
        return out;
    }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
    std::vector<char*> original_;
    int argc_ = 0;
};

// Clears every parameter variable for the test and puts the developer's values back afterwards.
class RuntimeConfig : public ::testing::Test {
protected:
    // The final 1 makes setenv replace a value that is already there.
    static void set_env(char const* name, std::string const& value) { setenv(name, value.c_str(), 1); }

    // Runs init over the arguments and returns the stored values.
    static snapshot init_with(arguments& args) {
        // The object belongs to the caller, who can look at the remaining arguments afterwards.
        rtc::init(args.argc(), args.argv());
        return snapshot::current();
    }
    // The arguments die when this returns, so a test_to_run() that came from an option dangles
    // from then on. Use the returned snapshot, or the other overload when the stored range itself
    // is examined.
    static snapshot init_with(std::vector<std::string> args) {
        arguments a(std::move(args));
        return init_with(a);
    }

private:
    // Googletest builds a new fixture for each test, so the clearing and the restoring happen
    // around every one of them.
    test_support::cleared_environment environment_{all_variables};
};

// Each parameter: its variable, its option, a value that changes it and the change.
struct parameter_case {
    char const* variable;
    char const* option;
    char const* value;
    // Turns a default snapshot into the expected one. Lambdas without captures convert to this
    // plain function pointer.
    void (*apply)(snapshot&);
};

// Each value is chosen to differ from the default, because otherwise a parameter that was never
// read would pass. That is why --result_code and --catch_system_errors use "no" while the other
// switches use "yes". --output_format is the one entry that changes two fields.
parameter_case const parameter_cases[] = {
    {"ORVEL_TEST_LOG_LEVEL", "--log_level", "warning", [](snapshot& s) { s.log_level = level_warning; }},
    {"ORVEL_TEST_RESULT_CODE", "--result_code", "no", [](snapshot& s) { s.no_result_code = true; }},
    {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "detailed",
     [](snapshot& s) { s.report_level = report_detailed; }},
    {"ORVEL_TESTS_TO_RUN", "--run_test", "suite/case", [](snapshot& s) { s.test_to_run = "suite/case"; }},
    {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "yes", [](snapshot& s) { s.save_pattern = true; }},
    {"ORVEL_TEST_BUILD_INFO", "--build_info", "yes", [](snapshot& s) { s.show_build_info = true; }},
    {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", "yes", [](snapshot& s) { s.show_progress = true; }},
    {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", "no",
     [](snapshot& s) { s.catch_sys_errors = false; }},
    {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "XML", [](snapshot& s) { s.report_format = output_xml; }},
    {"ORVEL_TEST_LOG_FORMAT", "--log_format", "XML", [](snapshot& s) { s.log_format = output_xml; }},
    {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "XML",
     [](snapshot& s) { s.report_format = s.log_format = output_xml; }},
    {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "-3",
     [](snapshot& s) { s.detect_memory_leak = -3; }},
    {"ORVEL_TEST_RANDOM", "--random", "42", [](snapshot& s) { s.random_seed = 42; }},
};

// Everything apart from the change keeps its default, so a value that lands in a second parameter
// makes the comparison fail.
snapshot changed_by(parameter_case const& c) {
    snapshot expected;
    c.apply(expected);
    return expected;
}

// An empty value still leaves the equals sign, as in "--random=", which counts as the option being
// given.
std::string option_arg(parameter_case const& c, std::string const& value) {
    return std::string(c.option) + "=" + value;
}

} // namespace

// Runs first in the file on purpose: nothing in this process has called init yet.
TEST_F(RuntimeConfig, AccessorsBeforeInitReturnZeroFalseOrEmpty) {
    // This is the state before init and not the set of defaults: the log level is level_success
    // here, but level_invalid after an init without input.
    EXPECT_EQ(rtc::log_level(), level_success);
    EXPECT_FALSE(rtc::no_result_code());
    EXPECT_EQ(rtc::report_level(), report_confirm);
    EXPECT_TRUE(rtc::test_to_run().is_empty());
    // The range is empty, yet its start must not be null, so callers can use the pointer without a
    // check.
    EXPECT_NE(rtc::test_to_run().begin(), nullptr);
    EXPECT_FALSE(rtc::save_pattern());
    EXPECT_FALSE(rtc::show_build_info());
    EXPECT_FALSE(rtc::show_progress());
    EXPECT_FALSE(rtc::catch_sys_errors());
    EXPECT_EQ(rtc::report_format(), output_plain);
    EXPECT_EQ(rtc::log_format(), output_plain);
    EXPECT_EQ(rtc::detect_memory_leak(), 0);
    EXPECT_EQ(rtc::random_seed(), 0);
}

// The braces select the overload taking a vector, so init sees the program name alone.
TEST_F(RuntimeConfig, NothingGivenYieldsTheDefaults) { EXPECT_EQ(init_with({}), snapshot()); }

TEST_F(RuntimeConfig, EachParameterIsReadFromItsOptionAndRemovedFromArgv) {
    for (parameter_case const& c : parameter_cases) {
        SCOPED_TRACE(c.option);
        arguments args({option_arg(c, c.value)});
        EXPECT_EQ(init_with(args), changed_by(c));
        // Removing the option also moves the terminating null pointer down to index 1.
        EXPECT_EQ(*args.argc(), 1);
        EXPECT_EQ(args.argv()[1], nullptr);
    }
}

TEST_F(RuntimeConfig, EachParameterIsReadFromItsEnvironmentVariable) {
    for (parameter_case const& c : parameter_cases) {
        SCOPED_TRACE(c.variable);
        set_env(c.variable, c.value);
        EXPECT_EQ(init_with({}), changed_by(c));
        // Without this the next row would see two parameters changed and fail against a snapshot
        // with one change.
        unsetenv(c.variable);
    }
}

// An option with an empty value still hides the variable, and the parameter then gets its default.
// With ORVEL_TEST_RANDOM set to 42, "--random=" gives a seed of 0.
TEST_F(RuntimeConfig, AnOptionWinsOverTheEnvironmentEvenWithAnEmptyValue) {
    for (parameter_case const& c : parameter_cases) {
        SCOPED_TRACE(c.option);
        set_env(c.variable, c.value);
        EXPECT_EQ(init_with({option_arg(c, "")}), snapshot());
        unsetenv(c.variable);
    }
}

// Variable, option and default all differ for each of the three parameters, so the result shows
// which source was used: for the seed 7, 9 and 0.
TEST_F(RuntimeConfig, OptionValueBeatsADifferentEnvironmentValue) {
    set_env("ORVEL_TEST_LOG_LEVEL", "error");
    set_env("ORVEL_TEST_REPORT_LEVEL", "short");
    set_env("ORVEL_TEST_RANDOM", "7");
    snapshot expected;
    expected.log_level = level_warning;
    expected.report_level = report_detailed;
    expected.random_seed = 9;
    EXPECT_EQ(init_with({"--log_level=warning", "--report_level=detailed", "--random=9"}), expected);
}

// The switches compare case and length strictly, unlike the value tables in the next test. Only
// "no" turns off the result code or the catching of system errors, and only "yes" turns on the
// other three; anything else leaves the default.
TEST_F(RuntimeConfig, YesAndNoAreMatchedExactly) {
    struct row {
        char const* option;
        char const* value;
        void (*apply)(snapshot&);
    };
    row const rows[] = {
        {"--result_code", "no", [](snapshot& s) { s.no_result_code = true; }},
        {"--result_code", "NO", nullptr},
        {"--result_code", "No", nullptr},
        {"--result_code", "no ", nullptr},
        {"--result_code", "yes", nullptr},
        {"--save_pattern", "yes", [](snapshot& s) { s.save_pattern = true; }},
        {"--save_pattern", "YES", nullptr},
        {"--save_pattern", "ye", nullptr},
        {"--save_pattern", "yess", nullptr},
        {"--build_info", "yes", [](snapshot& s) { s.show_build_info = true; }},
        {"--build_info", "Yes", nullptr},
        {"--build_info", "true", nullptr},
        {"--show_progress", "yes", [](snapshot& s) { s.show_progress = true; }},
        {"--show_progress", "1", nullptr},
        {"--catch_system_errors", "no", [](snapshot& s) { s.catch_sys_errors = false; }},
        {"--catch_system_errors", "NO", nullptr},
        {"--catch_system_errors", "yes", nullptr},
        {"--catch_system_errors", "false", nullptr},
        {"--catch_system_errors", "n", nullptr},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(std::string(r.option) + "=" + r.value);
        snapshot expected;
        // A null apply marks a value that must leave every parameter at its default.
        if (r.apply != nullptr)
            r.apply(expected);
        EXPECT_EQ(init_with({std::string(r.option) + "=" + r.value}), expected);
    }
}

// Values taken from a table match in any letter case but must match as a whole, so "warn" and
// "warnings" both leave level_invalid. "ALL" and "success" are two names for level_success. The
// report level that prints nothing is called "no"; "none" is not known.
TEST_F(RuntimeConfig, ValueTablesIgnoreLetterCase) {
    struct row {
        char const* arg;
        void (*apply)(snapshot&);
    };
    row const rows[] = {
        {"--log_level=Warning", [](snapshot& s) { s.log_level = level_warning; }},
        {"--log_level=WARNING", [](snapshot& s) { s.log_level = level_warning; }},
        {"--log_level=ALL", [](snapshot& s) { s.log_level = level_success; }},
        {"--log_level=success", [](snapshot& s) { s.log_level = level_success; }},
        {"--log_level=Test_Suite", [](snapshot& s) { s.log_level = level_test_suite; }},
        {"--log_level=message", [](snapshot& s) { s.log_level = level_message; }},
        {"--log_level=error", [](snapshot& s) { s.log_level = level_error; }},
        {"--log_level=CPP_EXCEPTION", [](snapshot& s) { s.log_level = level_cpp_exception; }},
        {"--log_level=system_error", [](snapshot& s) { s.log_level = level_system_error; }},
        {"--log_level=Fatal_Error", [](snapshot& s) { s.log_level = level_fatal_error; }},
        {"--log_level=NoThInG", [](snapshot& s) { s.log_level = level_nothing; }},
        {"--log_level=warnings", nullptr},
        {"--log_level=warn", nullptr},
        {"--report_level=CONFIRM", [](snapshot& s) { s.report_level = report_confirm; }},
        {"--report_level=Short", [](snapshot& s) { s.report_level = report_short; }},
        {"--report_level=detailed", [](snapshot& s) { s.report_level = report_detailed; }},
        {"--report_level=No", [](snapshot& s) { s.report_level = report_none; }},
        {"--report_level=none", nullptr},
        {"--report_format=xml", [](snapshot& s) { s.report_format = output_xml; }},
        {"--report_format=hrf", nullptr},
        {"--report_format=clf", nullptr},
        {"--log_format=Xml", [](snapshot& s) { s.log_format = output_xml; }},
        {"--log_format=XM", nullptr},
        {"--log_format=XMLX", nullptr},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.arg);
        snapshot expected;
        if (r.apply != nullptr)
            r.apply(expected);
        EXPECT_EQ(init_with({r.arg}), expected);
    }
}

// A non-empty output format replaces both single formats, wherever it stands among the arguments.
// An unrecognised value does so too and gives plain output, even over two explicit XML options. An
// empty one leaves the single formats as they are.
TEST_F(RuntimeConfig, OutputFormatOverridesBothFormats) {
    struct row {
        std::vector<std::string> args;
        char const* env_output_format;
        int expected_report;
        int expected_log;
    };
    // The last two rows mix the sources. A variable set to XML overrides the option
    // --log_format=HRF. An empty --output_format= hides the variable's HRF, so --log_format=XML
    // stands and the report stays plain.
    row const rows[] = {
        {{"--output_format=XML", "--report_format=HRF", "--log_format=CLF"}, nullptr, output_xml, output_xml},
        {{"--report_format=HRF", "--output_format=xml"}, nullptr, output_xml, output_xml},
        {{"--report_format=XML", "--log_format=XML", "--output_format=unknown"},
         nullptr,
         output_plain,
         output_plain},
        {{"--report_format=XML", "--log_format=XML", "--output_format=HRF"},
         nullptr,
         output_plain,
         output_plain},
        {{"--report_format=XML", "--output_format="}, nullptr, output_xml, output_plain},
        {{"--log_format=HRF"}, "XML", output_xml, output_xml},
        {{"--log_format=XML", "--output_format="}, "HRF", output_plain, output_xml},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.args));
        if (r.env_output_format != nullptr)
            set_env("ORVEL_TEST_OUTPUT_FORMAT", r.env_output_format);
        snapshot const got = init_with(r.args);
        EXPECT_EQ(got.report_format, r.expected_report);
        EXPECT_EQ(got.log_format, r.expected_log);
        // Done for every row; unsetting a variable that was not set has no effect.
        unsetenv("ORVEL_TEST_OUTPUT_FORMAT");
    }
}

// For a repeated option the first occurrence supplies the value and is removed. The later one
// stays in argv like any foreign argument, so "short" wins here and "--report_level=detailed" is
// left over.
TEST_F(RuntimeConfig, OnlyTheFirstMatchingOptionIsConsumed) {
    arguments args(
        {"--report_level=short", "x", "--report_level=detailed", "--log_level=error", "--log_level=nothing"});
    snapshot const got = init_with(args);
    EXPECT_EQ(got.report_level, report_short);
    EXPECT_EQ(got.log_level, level_error);
    EXPECT_EQ(args.left(), (std::vector<std::string>{"x", "--report_level=detailed", "--log_level=nothing"}));
}

TEST_F(RuntimeConfig, ArgumentsThatAreNotAnOptionWithEqualsSignStay) {
    // Deliberately different from the "warning" used in the arguments, so the result shows whether
    // one of them was wrongly accepted.
    set_env("ORVEL_TEST_LOG_LEVEL", "message");
    set_env("ORVEL_TEST_BUILD_INFO", "yes");
    // An option needs two dashes, its exact lower-case name and an equals sign within the same
    // argument. "--log_level" followed by a separate "warning" is therefore two foreign arguments,
    // and the empty string is kept as well.
    std::vector<std::string> const kept = {
        "--log_level",          "warning",
        "--log_level warning",  "-log_level=warning",
        "--LOG_LEVEL=warning",  "--log_levelx=warning",
        "---log_level=warning", " --log_level=warning",
        "--build_info",         "log_level=warning",
        "--log_level:warning",  "",
    };
    arguments args(kept);
    snapshot const got = init_with(args);
    EXPECT_EQ(got.log_level, level_message) << "the environment is consulted when no option matched";
    EXPECT_TRUE(got.show_build_info);
    EXPECT_EQ(args.left(), kept);
}

TEST_F(RuntimeConfig, ShorteningKeepsOrderPointersAndTheNullTerminator) {
    arguments args({"first", "--log_level=warning", "second", "--random=5", "third", "--show_progress=yes"});
    init_with(args);
    // Seven entries with the program name, less three options, leave four.
    ASSERT_EQ(*args.argc(), 4);
    char** const argv = args.argv();
    EXPECT_EQ(argv[0], args.original(0));
    // The surviving entries must be the same pointers the process started with, not copies, and
    // must keep their order: originals 1, 3 and 5 move to places 1, 2 and 3.
    EXPECT_EQ(argv[1], args.original(1));
    EXPECT_EQ(argv[2], args.original(3));
    EXPECT_EQ(argv[3], args.original(5));
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(args.left(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(rtc::random_seed(), 5);
    EXPECT_TRUE(rtc::show_progress());
}

// Removing one option after another has to keep count and terminator right down to the last one.
TEST_F(RuntimeConfig, EveryParameterConsumedLeavesOnlyTheProgramName) {
    std::vector<std::string> all;
    for (parameter_case const& c : parameter_cases)
        all.push_back(option_arg(c, c.value));
    arguments args(all);
    init_with(args);
    EXPECT_EQ(*args.argc(), 1);
    EXPECT_EQ(args.argv()[1], nullptr);
}

TEST_F(RuntimeConfig, TheProgramNameIsNeverTakenForAnOption) {
    set_env("ORVEL_TEST_LOG_LEVEL", "fatal_error");
    // The program name looks exactly like an option here. The search must begin behind it, so the
    // level comes from the variable and the name stays in place.
    char name[] = "--log_level=warning";
    char* argv[] = {name, nullptr};
    int argc = 1;
    rtc::init(&argc, argv);
    EXPECT_EQ(rtc::log_level(), level_fatal_error);
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(argv[0], name);
}

// A null count means that there are no arguments to search. The option in argv is then neither
// read nor removed, and "short" comes from the variable.
TEST_F(RuntimeConfig, WithoutACountOnlyTheEnvironmentIsRead) {
    set_env("ORVEL_TEST_REPORT_LEVEL", "short");
    char name[] = "prog";
    char opt[] = "--report_level=detailed";
    char* argv[] = {name, opt, nullptr};
    rtc::init(nullptr, argv);
    EXPECT_EQ(rtc::report_level(), report_short);
    EXPECT_EQ(argv[1], opt);
}

TEST_F(RuntimeConfig, TestToRunPointsIntoTheArgumentOrTheEnvironmentWithoutCopying) {
    arguments args({"--run_test=a/b"});
    init_with(args);
    // "--run_test=" has 11 characters, so the range starts 11 characters into the original
    // argument and covers the three of "a/b". The arguments object is still alive, which the
    // stored pointer depends on.
    EXPECT_EQ(rtc::test_to_run().begin(), args.original(1) + std::string("--run_test=").size());
    EXPECT_EQ(rtc::test_to_run().size(), 3u);

    set_env("ORVEL_TESTS_TO_RUN", "suite");
    init_with({});
    // The range points at the environment's own text, so it holds only until the variable is
    // changed or unset.
    EXPECT_EQ(rtc::test_to_run().begin(), std::getenv("ORVEL_TESTS_TO_RUN"));
    EXPECT_EQ(rtc::test_to_run().size(), 5u);
}

// The first init moves every parameter away from its default; the second, with no input, must
// bring them all back rather than keep what was stored.
TEST_F(RuntimeConfig, EachInitOverwritesEveryValue) {
    std::vector<std::string> all;
    for (parameter_case const& c : parameter_cases)
        all.push_back(option_arg(c, c.value));
    init_with(all);
    EXPECT_EQ(init_with({}), snapshot());
}

TEST_F(RuntimeConfig, RandomSeedIsAWholeUnsignedNumberStoredInThirtyTwoBits) {
    struct row {
        char const* value;
        int expected;
    };
    // The accepted range is that of an unsigned 32-bit number, but the accessor returns a signed
    // int. Values from 2147483648 up therefore show as negative: 2147483648 becomes INT_MIN and
    // 4294967295 becomes -1. An empty value means 0.
    row const rows[] = {
        {"", 0},
        {"0", 0},
        {"1", 1},
        {"42", 42},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(init_with({std::string("--random=") + r.value}).random_seed, r.expected);
    }
}

TEST_F(RuntimeConfig, RandomSeedThatIsNotANumberIsASetupErrorAndLeavesLaterParametersAlone) {
    // Spaces, trailing characters and a decimal point are all refused, and so is 4294967296, one
    // more than 32 bits can hold.
    for (char const* bad : {"12x", " 5", "5 ", "x", "4294967296", "5.0"}) {
        SCOPED_TRACE(bad);
        // Stores recognisable values first, so that the comparison below can tell a parameter that
        // init did not reach from one that was set back to its default.
        init_with({"--random=3", "--log_level=warning", "--report_level=short", "--log_format=XML",
                   "--detect_memory_leak=7"});
        arguments args(
            {"--save_pattern=yes", std::string("--random=") + bad, "--log_level=error", "--report_level=no"});
        // Caught by hand rather than with EXPECT_THROW because the message is compared as well. It
        // repeats the bad text, as in "unknown value in --random=12x".
        try {
            rtc::init(args.argc(), args.argv());
            ADD_FAILURE() << "no setup error";
        } catch (setup_error const& e) {
            EXPECT_EQ(std::string(e.what()), std::string("unknown value in --random=") + bad +
                                                 "; accepted values: 0 for the declared order, 1 for a seed "
                                                 "taken from the clock, any other number up to 4294967295 "
                                                 "for that seed");
        }

        // Init stops at the bad seed. Only save_pattern has been updated by then; the seed stays
        // 3, and the log level, report level, log format and leak value are those of the first
        // call, neither read anew nor reset.
        snapshot expected;
        expected.save_pattern = true;
        expected.random_seed = 3;
        expected.log_level = level_warning;
        expected.report_level = report_short;
        expected.log_format = output_xml;
        expected.detect_memory_leak = 7;
        EXPECT_EQ(snapshot::current(), expected);
        // The bad option has already been removed when the error is thrown, while the options not
        // yet reached are still in argv.
        EXPECT_EQ(args.left(), (std::vector<std::string>{"--log_level=error", "--report_level=no"}));
    }
}

TEST_F(RuntimeConfig, BadRandomSeedFromTheEnvironmentIsASetupErrorToo) {
    set_env("ORVEL_TEST_RANDOM", "12x");
    arguments args({});
    EXPECT_THROW(rtc::init(args.argc(), args.argv()), setup_error);
}

TEST_F(RuntimeConfig, MemoryLeakValueIsADecimalNumberAndAnythingElseWarnsAndGivesTheDefault) {
    // The skip returns from the test, so the rows below run only where long has 64 bits.
    if (sizeof(long) != 8)
        GTEST_SKIP() << "the expected values assume a 64-bit long";
    struct row {
        char const* value;
        long expected;
    };
    // Leading zeros do not mean octal: "007" is 7. The last row has a magnitude one greater than
    // LONG_MAX, which fits only as a negative number.
    row const rows[] = {
        {"0", 0},
        {"-3", -3},
        {"123", 123},
        {"-0", 0},
        {"007", 7},
        {"9223372036854775807", LONG_MAX},
        {"-9223372036854775807", -LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.value);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(init_with({std::string("--detect_memory_leak=") + r.value}).detect_memory_leak, r.expected);
        // Fetching the text also ends the capture, which has to happen before the next row starts
        // another, since googletest allows one capture of stderr at a time.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    // A sign needs digits behind it, only a single minus is allowed, and spaces or a plus sign are
    // refused.
    for (char const* bad : {"-", "x", "1a", "-1a", "--1", " 1", "1 ", "+1", "\xC3\xA9"}) {
        SCOPED_TRACE(bad);
        ::testing::internal::CaptureStderr();
        // Unlike a bad seed, a bad value here does not throw: init prints a warning, stores the
        // default of 1 and carries on.
        EXPECT_EQ(init_with({std::string("--detect_memory_leak=") + bad}).detect_memory_leak, 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("Orvel.Test warning: unknown value in --detect_memory_leak=") + bad +
                      ", the default applies; accepted values: a decimal number, optionally negative\n");
    }
}

// A number beyond the range of long wraps around modulo 2^64.
TEST_F(RuntimeConfig, MemoryLeakValueOutOfRangeWrapsAround) {
    if (sizeof(long) != 8)
        GTEST_SKIP() << "the expected values assume a 64-bit long";
    struct row {
        std::string value;
        long expected;
    };
    // The digits are reduced modulo 2^64 and read as a signed number, so 2^64 - 1 gives -1 and
    // 2^64 gives 0. Twenty nines less 5 * 2^64 leave 7766279631452241919. A hundred thousand ones
    // are (10^100000 - 1) / 9, and 10^100000 is a multiple of 2^64, so nine times the result must
    // be -1 modulo 2^64; 9 * 8198552921648689607 is indeed 4 * 2^64 - 1.
    row const rows[] = {
        {"9223372036854775808", LONG_MIN},
        {"9223372036854775809", LONG_MIN + 1},
        {"-9223372036854775809", LONG_MAX},
        {"18446744073709551615", -1},
        {"18446744073709551616", 0},
        {"18446744073709551617", 1},
        {"99999999999999999999", 7766279631452241919L},
        {"-99999999999999999999", -7766279631452241919L},
        {std::string(100000, '1'), 8198552921648689607L},
    };
    for (row const& r : rows) {
        // Shortened so that a failure does not print the value with 100000 digits.
        SCOPED_TRACE(r.value.substr(0, 30));
        EXPECT_EQ(init_with({"--detect_memory_leak=" + r.value}).detect_memory_leak, r.expected);
    }
}

// Hostile values for every parameter, each given once as an option and once through the
// environment: nothing crashes and each gives what an unrecognised value gives.
TEST_F(RuntimeConfig, BadInputIsHandledForEveryParameter) {
    std::string const long_text(100000, 'a');
    std::string const long_digits(100000, '7');
    // As long as the other texts but worth only 7, so it shows that leading zeros are accepted at
    // any length.
    std::string const long_number = std::string(99999, '0') + "7";
    // Bytes above 127 are negative where char is signed, which the comparison that ignores letter
    // case has to cope with.
    std::string const non_ascii = "w\xC3\xA4rning\xFF\x80";
    struct row {
        char const* variable;
        char const* option;
        std::string value;
        bool throws;
        // Gets the value as well, because --run_test stores the text itself. It is null in the
        // rows that throw, where it is not called.
        void (*apply)(snapshot&, std::string const& value);
    };
    auto const unchanged = [](snapshot&, std::string const&) {};
    auto const run_test_is_value = [](snapshot& s, std::string const& v) { s.test_to_run = v; };
    auto const both_xml = [](snapshot& s, std::string const&) {
        s.report_format = s.log_format = output_xml;
    };
    // Some rows hold valid values in unusual case: "MESSAGE" and "xMl" are recognised by the
    // tables, while "YeS" and "nO" are not by the switches. "no/such=case" shows that only the
    // first equals sign separates name and value. The rows that throw all belong to --random, the
    // one parameter here that refuses a value outright.
    row const rows[] = {
        {"ORVEL_TEST_LOG_LEVEL", "--log_level", "", false, unchanged},
        {"ORVEL_TEST_LOG_LEVEL", "--log_level", "loud", false, unchanged},
        {"ORVEL_TEST_LOG_LEVEL", "--log_level", "MESSAGE", false,
         [](snapshot& s, std::string const&) { s.log_level = level_message; }},
        {"ORVEL_TEST_LOG_LEVEL", "--log_level", long_text, false, unchanged},
        {"ORVEL_TEST_LOG_LEVEL", "--log_level", non_ascii, false, unchanged},
        {"ORVEL_TEST_RESULT_CODE", "--result_code", "", false, unchanged},
        {"ORVEL_TEST_RESULT_CODE", "--result_code", "never", false, unchanged},
        {"ORVEL_TEST_RESULT_CODE", "--result_code", "nO", false, unchanged},
        {"ORVEL_TEST_RESULT_CODE", "--result_code", long_text, false, unchanged},
        {"ORVEL_TEST_RESULT_CODE", "--result_code", "n\xC3\xB6", false, unchanged},
        {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "", false, unchanged},
        {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "verbose", false, unchanged},
        {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "DETAILED", false,
         [](snapshot& s, std::string const&) { s.report_level = report_detailed; }},
        {"ORVEL_TEST_REPORT_LEVEL", "--report_level", long_text, false, unchanged},
        {"ORVEL_TEST_REPORT_LEVEL", "--report_level", non_ascii, false, unchanged},
        {"ORVEL_TESTS_TO_RUN", "--run_test", "", false, unchanged},
        {"ORVEL_TESTS_TO_RUN", "--run_test", "no/such=case", false, run_test_is_value},
        {"ORVEL_TESTS_TO_RUN", "--run_test", "MixedCase", false, run_test_is_value},
        {"ORVEL_TESTS_TO_RUN", "--run_test", long_text, false, run_test_is_value},
        {"ORVEL_TESTS_TO_RUN", "--run_test", non_ascii, false, run_test_is_value},
        {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "", false, unchanged},
        {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "maybe", false, unchanged},
        {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "YeS", false, unchanged},
        {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", long_text, false, unchanged},
        {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "y\xC3\xABs", false, unchanged},
        {"ORVEL_TEST_BUILD_INFO", "--build_info", "", false, unchanged},
        {"ORVEL_TEST_BUILD_INFO", "--build_info", "on", false, unchanged},
        {"ORVEL_TEST_BUILD_INFO", "--build_info", "YES", false, unchanged},
        {"ORVEL_TEST_BUILD_INFO", "--build_info", long_text, false, unchanged},
        {"ORVEL_TEST_BUILD_INFO", "--build_info", non_ascii, false, unchanged},
        {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", "", false, unchanged},
        {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", "true", false, unchanged},
        {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", "Yes", false, unchanged},
        {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", long_text, false, unchanged},
        {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", non_ascii, false, unchanged},
        {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", "", false, unchanged},
        {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", "off", false, unchanged},
        {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", "No", false, unchanged},
        {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", long_text, false, unchanged},
        {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", non_ascii, false, unchanged},
        {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "", false, unchanged},
        {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "JSON", false, unchanged},
        {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "xMl", false,
         [](snapshot& s, std::string const&) { s.report_format = output_xml; }},
        {"ORVEL_TEST_REPORT_FORMAT", "--report_format", long_text, false, unchanged},
        {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "X\xC3\x9CL", false, unchanged},
        {"ORVEL_TEST_LOG_FORMAT", "--log_format", "", false, unchanged},
        {"ORVEL_TEST_LOG_FORMAT", "--log_format", "JSON", false, unchanged},
        {"ORVEL_TEST_LOG_FORMAT", "--log_format", "xml", false,
         [](snapshot& s, std::string const&) { s.log_format = output_xml; }},
        {"ORVEL_TEST_LOG_FORMAT", "--log_format", long_text, false, unchanged},
        {"ORVEL_TEST_LOG_FORMAT", "--log_format", "X\xC3\x9CL", false, unchanged},
        {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "", false, unchanged},
        {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "JSON", false, unchanged},
        {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "Xml", false, both_xml},
        {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", long_text, false, unchanged},
        {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "X\xC3\x9CL", false, unchanged},
        {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "", false, unchanged},
        {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "ab", false, unchanged},
        {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "AB", false, unchanged},
        {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", long_number, false,
         [](snapshot& s, std::string const&) { s.detect_memory_leak = 7; }},
        {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "\xFF", false, unchanged},
        {"ORVEL_TEST_RANDOM", "--random", "", false, unchanged},
        {"ORVEL_TEST_RANDOM", "--random", "seven", true, nullptr},
        {"ORVEL_TEST_RANDOM", "--random", "0X10", true, nullptr},
        {"ORVEL_TEST_RANDOM", "--random", long_digits, true, nullptr},
        {"ORVEL_TEST_RANDOM", "--random", "\xD9\xA5", true, nullptr},
    };
    for (row const& r : rows) {
        for (bool const through_option : {true, false}) {
            SCOPED_TRACE(std::string(through_option ? r.option : r.variable) + " = \"" +
                         r.value.substr(0, 20) + "\" (" + std::to_string(r.value.size()) + " chars)");
            // Puts the defaults back after the previous round, which may have ended in an
            // exception partway through init. It has to come before set_env, because a bad seed in
            // the environment would make this call throw.
            init_with({});
            std::vector<std::string> args;
            if (through_option)
                args.push_back(std::string(r.option) + "=" + r.value);
            else
                set_env(r.variable, r.value);
            // For a round through the environment the list is empty and only the program name
            // remains.
            arguments a(args);
            if (r.throws) {
                EXPECT_THROW(rtc::init(a.argc(), a.argv()), setup_error);
            } else {
                snapshot expected;
                r.apply(expected, r.value);
                // Compares all the parameters, so a bad value for one must not disturb another
                // either.
                EXPECT_EQ(init_with(a), expected);
            }
            // The option must be gone even when init threw. In the environment round the count was
            // 1 from the start and must not change.
            EXPECT_EQ(*a.argc(), 1);
            // Also keeps the variable from reaching the init_with({}) at the start of the next
            // round.
            unsetenv(r.variable);
        }
    }
}
