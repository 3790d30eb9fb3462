// The run-control parameters: time limit, JUnit file, listing, help, sharding, and the warning
// for a value that a parameter with a fixed set of values does not know.
#include <orvel/test/framework.hpp>
#include <orvel/test/parameter_help.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include "support/cleared_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace rtc = orvel::unit_test::runtime_config;

namespace {

// Feeds made-up command lines and environment variables to rtc::init, then checks the arguments it
// leaves, the values the rtc accessors return and the text on standard error. Tests reach init
// through the fixture's init_with, which builds an argv, captures the error stream and fails on
// output that the caller did not ask for. The accessors take no argument: they answer for the
// latest init, so the order of calls within a test matters. A variable that a test sets must be in
// this list, since just the listed names are cleared before and restored after it; another would
// leak into later tests.
char const* const run_variables[] = {
    "ORVEL_TEST_LOG_LEVEL",
    "ORVEL_TEST_REPORT_LEVEL",
    "ORVEL_TEST_REPORT_FORMAT",
    "ORVEL_TEST_LOG_FORMAT",
    "ORVEL_TEST_OUTPUT_FORMAT",
    "ORVEL_TEST_TIME_LIMIT",
    "ORVEL_TEST_JUNIT",
    "ORVEL_TEST_LIST_CONTENT",
    "ORVEL_TEST_SHARD",
    "TEST_SHARD_INDEX",
    "TEST_TOTAL_SHARDS",
    "ORVEL_TEST_COLOR",
    "NO_COLOR",
    "ORVEL_TEST_DURATIONS",
    "ORVEL_TEST_ABORT_AFTER",
    "ORVEL_TEST_REPEAT",
    "ORVEL_TEST_JOBS",
    "ORVEL_TEST_ISOLATE",
};

// Clears the variables for each test and puts the developer's values back afterwards.
class RunParameters : public ::testing::Test {
protected:
    // Runs init over the options; returns the arguments it left and, in warnings, what it wrote
    // to the standard error stream. The arguments live as long as the test, as a process's do.
    std::vector<std::string> init_with(std::vector<std::string> given, std::string* warnings = nullptr) {
        // Nothing is taken out of the list before the fixture is destroyed, so a second init_with
        // in the same test leaves the strings of the first one where they are.
        arguments_.push_back(std::move(given));
        std::vector<std::string>& options = arguments_.back();
        // The program name goes in before the pointers are taken: the insertion can move the
        // strings, and a short string keeps its characters inside the object, so earlier pointers
        // would dangle.
        options.insert(options.begin(), "prog");
        std::vector<char*> argv;
        for (std::string& o : options)
            argv.push_back(&o[0]);
        argv.push_back(nullptr);
        // Counts the program name but not the closing null: one option gives argc 2 and three
        // entries in argv.
        int argc = static_cast<int>(options.size());
        ::testing::internal::CaptureStderr();
        try {
            rtc::init(&argc, argv.data());
        } catch (...) {
            ::testing::internal::GetCapturedStderr();
            // The capture has to end on this path too. GoogleTest allows one capture of the stream
            // at a time, and the tests of bad shards and bad jobs call init_with again right after
            // a throw.
            throw;
        }
        std::string const err = ::testing::internal::GetCapturedStderr();
        // A caller that passes no string thereby asserts that init writes nothing, which is the
        // whole check in some of the tests below.
        if (warnings)
            *warnings = err;
        else
            EXPECT_EQ(err, "");
        // When init removes options it must move the closing null down as well: prog,
        // --time_limit=7, keep goes in with argc 3 and comes out with argc 2 and a null in
        // argv[2].
        EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
        // Leaves out the program name, so a command line whose options were all read gives an
        // empty vector.
        return std::vector<std::string>(argv.begin() + 1, argv.begin() + argc);
    }

private:
    // Built with the fixture, before the test body, and undone by its destructor, so the old
    // values come back even when a test fails half-way.
    test_support::cleared_environment environment_{run_variables};
    std::list<std::vector<std::string>> arguments_;
};

} // namespace

TEST_F(RunParameters, NothingGivenMeansNoLimitNoFileNoListingNoHelpOneShard) {
    init_with({});
    EXPECT_EQ(rtc::time_limit(), 0u);
    EXPECT_TRUE(rtc::junit_file().is_empty());
    EXPECT_EQ(rtc::list_content(), rtc::content_listing::none);
    EXPECT_FALSE(rtc::show_help());
    // No sharding is expressed as shard 0 of 1, not as a count of 0.
    EXPECT_EQ(rtc::shard_index(), 0u);
    EXPECT_EQ(rtc::shard_count(), 1u);
}

TEST_F(RunParameters, OptionsAreReadAndRemoved) {
    // The plain argument stands among the options to show that init closes the gaps on both sides
    // of it: argc falls from 6 to 2 and "keep" ends up in argv[1].
    EXPECT_EQ(init_with({"--time_limit=7", "keep", "--junit=out/j.xml", "--shard=2/5", "--help"}),
              std::vector<std::string>{"keep"});
    EXPECT_EQ(rtc::time_limit(), 7u);
    EXPECT_EQ(rtc::junit_file(), "out/j.xml");
    EXPECT_EQ(rtc::shard_index(), 2u);
    EXPECT_EQ(rtc::shard_count(), 5u);
    EXPECT_TRUE(rtc::show_help());
}

TEST_F(RunParameters, VariablesAreReadWhenNoOptionIsGiven) {
    setenv("ORVEL_TEST_TIME_LIMIT", "3", 1);
    setenv("ORVEL_TEST_JUNIT", "j.xml", 1);
    setenv("ORVEL_TEST_SHARD", "1/2", 1);
    setenv("ORVEL_TEST_LIST_CONTENT", "PATHS", 1);
    init_with({});
    EXPECT_EQ(rtc::time_limit(), 3u);
    EXPECT_EQ(rtc::junit_file(), "j.xml");
    EXPECT_EQ(rtc::shard_index(), 1u);
    EXPECT_EQ(rtc::shard_count(), 2u);
    EXPECT_EQ(rtc::list_content(), rtc::content_listing::paths);
    // The variables are still set here. An option wins over its variable even when its value is
    // empty: --time_limit= gives the default 0, not the 3 of ORVEL_TEST_TIME_LIMIT.
    init_with({"--time_limit=", "--shard=0/1"});
    EXPECT_EQ(rtc::time_limit(), 0u);
    EXPECT_EQ(rtc::shard_count(), 1u);
}

// The same number reader reads --shard: one digit, a nine at either end and a zero at the end.
TEST_F(RunParameters, TimeLimitsWithNinesAndZerosAreReadWithoutAWarning) {
    for (unsigned int const seconds : {9u, 19u, 90u, 99u, 100u}) {
        SCOPED_TRACE(seconds);
        init_with({"--time_limit=" + std::to_string(seconds)});
        EXPECT_EQ(rtc::time_limit(), seconds);
    }
    for (unsigned long const index : {9ul, 19ul}) {
        // The index has to stay below the count, so the pairs are 9/19 and 19/90; both sides of
        // the slash then get a number with a nine or a closing zero.
        unsigned long const count = index == 9 ? 19 : 90;
        std::string const shard = std::to_string(index) + "/" + std::to_string(count);
        SCOPED_TRACE(shard);
        init_with({"--shard=" + shard});
        EXPECT_EQ(rtc::shard_index(), index);
        EXPECT_EQ(rtc::shard_count(), count);
    }
}

TEST_F(RunParameters, ColorIsAutoAlwaysOrNeverInAnyLetterCase) {
    struct row {
        char const* option;
        rtc::color_choice expected;
    };
    // The empty value counts as the default, not as an unknown value: init_with is called without
    // a string for warnings and so fails on any.
    row const rows[] = {{"--color=auto", rtc::color_choice::automatic},
                        {"--color=Always", rtc::color_choice::always},
                        {"--color=NEVER", rtc::color_choice::never},
                        {"--color=", rtc::color_choice::automatic}};
    for (row const& r : rows) {
        SCOPED_TRACE(r.option);
        EXPECT_EQ(init_with({r.option}), std::vector<std::string>());
        EXPECT_EQ(rtc::color(), r.expected);
    }
    setenv("ORVEL_TEST_COLOR", "never", 1);
    init_with({});
    EXPECT_EQ(rtc::color(), rtc::color_choice::never);
    std::string warnings;
    // ORVEL_TEST_COLOR is still "never". The expected result is automatic, so an option with an
    // unknown value falls back to the default and not to the variable.
    init_with({"--color=yes"}, &warnings);
    EXPECT_EQ(rtc::color(), rtc::color_choice::automatic);
    EXPECT_EQ(warnings,
              "Orvel.Test warning: unknown value in --color=yes, the default applies; accepted values: "
              "auto (on a terminal, unless NO_COLOR is set), always, never (any letter case)\n");
}

// What is made of each argument that init leaves, in a program that reads none of them (an
// error) and in one that may read its own (a warning, or nothing).
TEST_F(RunParameters, LeftArgumentsThatLookLikeOptionsAreErrorsOrWarnings) {
    struct row {
        std::vector<std::string> args;
        char const* problem; // empty: nothing is said
        bool warned;         // in a program that reads its arguments
    };
    // The rows describe what is left after init. In {"--log_level", "--report_level=short"} init
    // takes the second argument away, so no word remains to suggest as the value and the text says
    // LEVEL, whereas "warning" in an earlier row is offered back. Of a repeated option init takes
    // the first and leaves the second. After "--" nothing is examined, not even a misspelt option.
    // Rows with warned false are those that a program might well define itself, such as -x or
    // --frobnicate=1.
    row const rows[] = {
        {{"--log_levl=all"}, "unknown option --log_levl=all; did you mean --log_level?", true},
        {{"--run-test=split"}, "unknown option --run-test=split; did you mean --run_test?", true},
        {{"--REPORT-LEVEL=short"}, "unknown option --REPORT-LEVEL=short; did you mean --report_level?", true},
        {{"--lgo_level=all"}, "unknown option --lgo_level=all; did you mean --log_level?", true},
        {{"--show_progres"}, "unknown option --show_progres; did you mean --show_progress?", true},
        {{"-log_level=all"}, "unknown option -log_level=all; did you mean --log_level?", true},
        {{"-t", "split"}, "unknown option -t; did you mean --run_test=split?", false},
        {{"-l"}, "unknown option -l; did you mean --log_level?", false},
        {{"-x"}, "unknown option -x; --help lists the options", false},
        {{"--frobnicate=1"}, "unknown option --frobnicate=1; --help lists the options", false},
        {{"--log_level", "warning"},
         "--log_level without a value after '='; did you mean --log_level=warning?",
         true},
        {{"--log_level"}, "--log_level without a value after '='; did you mean --log_level=LEVEL?", true},
        {{"--log_level", "--report_level=short"},
         "--log_level without a value after '='; did you mean --log_level=LEVEL?",
         true},
        {{"--log_level=all", "--log_level=nothing"},
         "--log_level=nothing repeats an option already given; only the first counts",
         true},
        {{"--build_info"}, "--build_info without a value after '='; did you mean --build_info=yes?", true},
        {{"-h", "topic"}, "unknown option -h; did you mean --help?", false},
        {{"--help", "--help"}, "--help repeats an option already given; only the first counts", true},
        {{"--help=yes"}, "--help=yes: --help takes no value; did you mean --help?", true},
        {{"plain", "-", "--"}, "", false},
        {{"--", "--log_levl=all"}, "", false},
        {{"-5"}, "unknown option -5; --help lists the options", false},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.args.front());
        // Each round starts with its own init_with, and the unread one comes first. The mark set
        // by arguments_unread must therefore not outlive an init, or the second round would get an
        // error where it expects a warning.
        for (bool const unread : {true, false}) {
            std::vector<std::string> left = init_with(r.args);
            if (unread)
                rtc::arguments_unread();
            // init_with returned the arguments without the program name; it is put back because
            // check_left_arguments takes an argc and argv as main does.
            std::vector<char*> argv{const_cast<char*>("prog")};
            for (std::string& a : left)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            int const argc = static_cast<int>(argv.size()) - 1;
            ::testing::internal::CaptureStderr();
            // Stays empty when nothing is thrown, so the comparison with an empty problem also
            // proves that there was no error.
            std::string error;
            try {
                rtc::check_left_arguments(argc, argv.data());
            } catch (orvel::unit_test::setup_error const& e) {
                error = e.what();
            }
            std::string const warning = ::testing::internal::GetCapturedStderr();
            if (unread) {
                EXPECT_EQ(error, r.problem);
                EXPECT_EQ(warning, "");
                continue;
            }
            EXPECT_EQ(error, "");
            std::string expected;
            if (r.warned) {
                // The warning is the error text with a phrase put in before the first "; ". For
                // --log_levl=all it reads "unknown option --log_levl=all, passed on to the
                // program; did you mean --log_level?". The problem of a row with warned true must
                // contain "; ", because substr throws when find returns npos.
                std::string const problem = r.problem;
                std::size_t const split = problem.find("; ");
                expected = "Orvel.Test warning: " + problem.substr(0, split) + ", passed on to the program" +
                           problem.substr(split) + "\n";
            }
            EXPECT_EQ(warning, expected);
        }
    }
}

TEST_F(RunParameters, ListContentAloneOrWithAValue) {
    struct row {
        char const* option;
        rtc::content_listing listing;
    };
    // The bare option and the empty value differ: --list_content asks for the tree, while
    // --list_content= asks for no listing.
    row const rows[] = {
        {"--list_content", rtc::content_listing::tree},
        {"--list_content=tree", rtc::content_listing::tree},
        {"--list_content=paths", rtc::content_listing::paths},
        {"--list_content=JSON", rtc::content_listing::json},
        {"--list_content=", rtc::content_listing::none},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.option);
        EXPECT_EQ(init_with({r.option}), std::vector<std::string>());
        EXPECT_EQ(rtc::list_content(), r.listing);
    }
    // Like every other option, it must be the whole option name.
    EXPECT_EQ(init_with({"--list_contents", "-help", "--help=x"}),
              (std::vector<std::string>{"--list_contents", "-help", "--help=x"}));
    EXPECT_EQ(rtc::list_content(), rtc::content_listing::none);
    EXPECT_FALSE(rtc::show_help());
}

TEST_F(RunParameters, RunControlsAreOffUnlessGiven) {
    init_with({});
    EXPECT_EQ(rtc::durations(), 0u);
    EXPECT_EQ(rtc::abort_after(), 0u);
    EXPECT_EQ(rtc::repeat(), 1u);
    EXPECT_FALSE(rtc::repeat_until_failure());
    setenv("ORVEL_TEST_REPEAT", "Until_Failure", 1);
    setenv("ORVEL_TEST_DURATIONS", "4", 1);
    // The option replaces the variable as a whole: with --repeat=12 the Until_Failure from the
    // environment has no effect, while the durations, given by variable alone, still apply.
    EXPECT_EQ(init_with({"--abort_after=2", "--repeat=12"}), std::vector<std::string>());
    EXPECT_EQ(rtc::durations(), 4u);
    EXPECT_EQ(rtc::abort_after(), 2u);
    EXPECT_EQ(rtc::repeat(), 12u);
    EXPECT_FALSE(rtc::repeat_until_failure());
    // Without the option the variable counts again. Until failure is a flag of its own, and
    // repeat() stays at 1 beside it, so a caller has to ask for both.
    init_with({});
    EXPECT_EQ(rtc::repeat(), 1u);
    EXPECT_TRUE(rtc::repeat_until_failure());
    // A run that other tests of this program make must not repeat.
    unsetenv("ORVEL_TEST_REPEAT");
    // Unsetting the variable does not alter what was already read; it takes another init to reset
    // the flag.
    init_with({});
    EXPECT_FALSE(rtc::repeat_until_failure());
}

TEST_F(RunParameters, BazelShardVariablesApplyWhenNoShardIsGiven) {
    setenv("TEST_TOTAL_SHARDS", "3", 1);
    setenv("TEST_SHARD_INDEX", "2", 1);
    init_with({});
    EXPECT_EQ(rtc::shard_index(), 2u);
    EXPECT_EQ(rtc::shard_count(), 3u);
    // Both Bazel variables are still set to shard 2 of 3, so this shows that --shard replaces the
    // pair and does not mix with it.
    init_with({"--shard=0/4"});
    EXPECT_EQ(rtc::shard_index(), 0u);
    EXPECT_EQ(rtc::shard_count(), 4u);
}

TEST_F(RunParameters, AShardThatCannotBeReadIsAnError) {
    // The index counts from 0, so 3/3 is just past the end and 1/0 has no valid index at all. The
    // rest have a missing, signed or non-numeric part, a third part, or an index far above the
    // count.
    for (char const* shard : {"3/3", "1", "a/2", "1/0", "/2", "1/", "-1/2", "1/2/3", "9999999999/2"}) {
        SCOPED_TRACE(shard);
        EXPECT_THROW(init_with({std::string("--shard=") + shard}), orvel::unit_test::setup_error);
    }
    setenv("TEST_TOTAL_SHARDS", "2", 1);
    setenv("TEST_SHARD_INDEX", "2", 1);
    try {
        init_with({});
        // Reached just when init_with does not throw; without it the test would pass with no error
        // at all.
        ADD_FAILURE() << "no error for shard 2 of 2";
    } catch (orvel::unit_test::setup_error const& e) {
        EXPECT_STREQ(e.what(),
                     "the shard in TEST_SHARD_INDEX=2 TEST_TOTAL_SHARDS=2 is not K/N with 0 <= K < N");
    }
}

TEST_F(RunParameters, AnUnknownValueWarnsOnceAndFallsBackToTheDefault) {
    // A row sets either option or variable and leaves the other null. The variable is written as
    // NAME=value, the form in which the warning quotes it.
    struct row {
        char const* option;
        char const* variable;
        char const* warning;
    };
    row const rows[] = {
        {"--log_level=warnng", nullptr,
         "Orvel.Test warning: unknown value in --log_level=warnng, the default applies; accepted values: "
         "all, "
         "success, test_suite, message, warning, error, cpp_exception, system_error, fatal_error, nothing "
         "(any "
         "letter case)\n"},
        {nullptr, "ORVEL_TEST_REPORT_FORMAT=xlm",
         "Orvel.Test warning: unknown value in ORVEL_TEST_REPORT_FORMAT=xlm, the default applies; accepted "
         "values: HRF, CLF, XML (any letter case)\n"},
        {"--report_level=everything", nullptr,
         "Orvel.Test warning: unknown value in --report_level=everything, the default applies; accepted "
         "values: "
         "confirm, short, detailed, no (any letter case)\n"},
        {"--output_format=html", nullptr,
         "Orvel.Test warning: unknown value in --output_format=html, the default applies; accepted values: "
         "HRF, "
         "CLF, XML (any letter case)\n"},
        {"--time_limit=5s", nullptr,
         "Orvel.Test warning: unknown value in --time_limit=5s, the default applies; accepted values: a "
         "whole "
         "number of seconds, 0 for none\n"},
        {"--durations=3x", nullptr,
         "Orvel.Test warning: unknown value in --durations=3x, the default applies; accepted values: a whole "
         "number, 0 for no list\n"},
        {nullptr, "ORVEL_TEST_ABORT_AFTER=-1",
         "Orvel.Test warning: unknown value in ORVEL_TEST_ABORT_AFTER=-1, the default applies; accepted "
         "values: a whole number, 0 for never\n"},
        {"--repeat=0", nullptr,
         "Orvel.Test warning: unknown value in --repeat=0, the default applies; accepted values: a whole "
         "number from 1, until_failure (any letter case)\n"},
        {"--repeat=forever", nullptr,
         "Orvel.Test warning: unknown value in --repeat=forever, the default applies; accepted values: a "
         "whole number from 1, until_failure (any letter case)\n"},
        {"--list_content=names", nullptr,
         "Orvel.Test warning: unknown value in --list_content=names, the default applies; accepted values: "
         "tree "
         "(also when the option has no value), paths, json (any letter case)\n"},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.warning);
        std::vector<std::string> options;
        if (r.option)
            options.push_back(r.option);
        // Split at the first '=': ORVEL_TEST_REPORT_FORMAT=xlm gives the name from the 24
        // characters before it and the value "xlm" from those after it.
        std::string const assignment = r.variable ? r.variable : "";
        if (r.variable)
            setenv(assignment.substr(0, assignment.find('=')).c_str(),
                   assignment.substr(assignment.find('=') + 1).c_str(), 1);
        std::string warnings;
        init_with(options, &warnings);
        EXPECT_EQ(warnings, r.warning);
        // A variable left set would make the init of each later row warn about it too, and the
        // comparison with the full text would fail.
        if (r.variable)
            unsetenv(assignment.substr(0, assignment.find('=')).c_str());
    }
    EXPECT_EQ(rtc::time_limit(), 0u);
    // Speaks for the last row, --list_content=names. The default after an unknown value is the
    // tree, as for the bare option, and not none, as when the option is absent.
    EXPECT_EQ(rtc::list_content(), rtc::content_listing::tree);
}

TEST_F(RunParameters, KnownValuesEmptyValuesAndYesNoParametersWriteNothing) {
    // The check is inside init_with, which expects an empty error stream. "maybe" and "perhaps"
    // show that yes/no parameters take any word without a warning.
    init_with({"--log_level=WARNING", "--report_level=Detailed", "--report_format=xml", "--log_format=clf",
               "--output_format=", "--result_code=maybe", "--catch_system_errors=perhaps", "--build_info=YES",
               "--time_limit=0", "--list_content=Tree"});
    // A call of its own, because of two --log_level options in one command line just the first
    // would count.
    init_with({"--log_level="});
}

TEST_F(RunParameters, HelpNamesEveryParameterWithItsVariableAndDefault) {
    std::ostringstream help;
    rtc::write_help(help);
    std::string const text = help.str();
    for (std::size_t i = 0; i < rtc::parameter_description_count(); ++i) {
        rtc::parameter_description const& d = rtc::parameter_descriptions()[i];
        SCOPED_TRACE(d.option);
        // The leading newline ties the match to the start of a line, so a mention of the option
        // within another description does not count. An option with an empty value form is looked
        // for without '='.
        std::string const heading = "\n" + std::string(d.option) + (*d.value_form ? "=" : "") + d.value_form;
        EXPECT_NE(text.find(heading), std::string::npos);
        if (d.variable) {
            EXPECT_NE(text.find(std::string(d.variable) + "="), std::string::npos);
        }
    }
    // Every option that init reads is described: none of them is left in argv.
    std::vector<std::string> options;
    for (std::size_t i = 0; i < rtc::parameter_description_count(); ++i) {
        rtc::parameter_description const& d = rtc::parameter_descriptions()[i];
        // Options that take a value get an empty one, which init accepts silently; the others are
        // given bare. A described option that init did not read would stay in argv and fail the
        // comparison below.
        options.push_back(std::string(d.option) + (*d.value_form ? "=" : ""));
    }
    EXPECT_EQ(init_with(options), std::vector<std::string>());
}

TEST_F(RunParameters, JobsAreAWholeNumberAutoOrOneWorkerForIsolate) {
    // jobs 0 stands for no number given. Isolation forces a single worker, so --isolate=yes with
    // --jobs=5 gives 1, while --isolate=no leaves the 5. The count for AUTO is asked of the
    // system, as it depends on the machine.
    struct {
        std::vector<std::string> given;
        unsigned long jobs;
        bool isolate;
    } const cases[] = {
        {{}, 0, false},
        {{"--jobs=3"}, 3, false},
        {{"--jobs="}, 0, false},
        {{"--jobs=AUTO"}, static_cast<unsigned long>(sysconf(_SC_NPROCESSORS_ONLN)), false},
        {{"--isolate"}, 1, true},
        {{"--isolate=yes", "--jobs=5"}, 1, true},
        {{"--isolate=no", "--jobs=5"}, 5, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(init_with(c.given), std::vector<std::string>());
        EXPECT_EQ(rtc::jobs(), c.jobs) << c.given.size();
        EXPECT_EQ(rtc::isolate(), c.isolate);
    }
    setenv("ORVEL_TEST_JOBS", "2", 1);
    init_with({});
    EXPECT_EQ(rtc::jobs(), 2u);
}

TEST_F(RunParameters, JobsThatAreNotANumberAboveZeroAreASetupError) {
    // Unlike a bad --repeat or --time_limit, which warns and falls back to the default, a bad job
    // count stops the set-up. The empty --jobs= is not among these; it means no number given.
    for (char const* given : {"--jobs=0", "--jobs=two", "--jobs=-1", "--jobs=3x"})
        EXPECT_THROW(init_with({given}), orvel::unit_test::setup_error) << given;
}
