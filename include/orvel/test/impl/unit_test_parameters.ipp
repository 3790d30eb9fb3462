#ifndef ORVEL_TEST_IMPL_UNIT_TEST_PARAMETERS_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_PARAMETERS_IPP

#include <orvel/test/unit_test_parameters.hpp>

#include <orvel/test/detail/parameter_values.hpp>
#include <orvel/test/fixed_mapping.hpp>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace orvel {
namespace unit_test {
namespace runtime_config {

namespace {

unit_test::log_level s_log_level;
bool s_no_result_code;
unit_test::report_level s_report_level;
const_string s_tests_to_run = const_string();
bool s_save_pattern;
bool s_show_build_info;
bool s_show_progress;
bool s_catch_sys_errors;
output_format s_report_format;
output_format s_log_format;
long s_detect_mem_leaks;
int s_random_seed;
unsigned long s_durations;
unsigned long s_abort_after;
unsigned long s_repeat;
bool s_repeat_until_failure;
unsigned int s_time_limit;
const_string s_junit_file = const_string();
const_string s_list_file = const_string();
content_listing s_list_content;
bool s_show_help;
unsigned long s_shard_index;
unsigned long s_shard_count;
color_choice s_color;
unsigned long s_jobs;
bool s_isolate;

char const accepted_log_levels[] =
    "all, success, test_suite, message, warning, error, cpp_exception, system_error, fatal_error, "
    "nothing (any letter case)";
char const accepted_report_levels[] = "confirm, short, detailed, no (any letter case)";
char const accepted_formats[] = "HRF, CLF, XML (any letter case)";
char const accepted_listings[] = "tree (also when the option has no value), paths, json (any letter case)";
char const accepted_colors[] =
    "auto (on a terminal, unless NO_COLOR is set), always, never (any letter case)";

// The parameters, in the order of the table below, which is the order --help lists them.
enum class parameter : std::size_t {
    log_level,
    log_format,
    report_level,
    report_format,
    output_format,
    result_code,
    run_test,
    list_content,
    list_file,
    time_limit,
    junit,
    shard,
    durations,
    abort_after,
    repeat,
    jobs,
    isolate,
    show_progress,
    build_info,
    catch_system_errors,
    detect_memory_leak,
    random,
    save_pattern,
    color,
    help,
    count
};

parameter_description const descriptions[] = {
    {"ORVEL_TEST_LOG_LEVEL", "--log_level", "LEVEL", "the lowest level of the entries the log writes",
     accepted_log_levels, "error"},
    {"ORVEL_TEST_LOG_FORMAT", "--log_format", "FORMAT",
     "the format of the log: compiler-style text (HRF, CLF) or XML", accepted_formats, "HRF"},
    {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "LEVEL", "how much the final report says",
     accepted_report_levels, "confirm"},
    {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "FORMAT", "the format of the final report",
     accepted_formats, "HRF"},
    {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "FORMAT", "the format of both the log and the report",
     accepted_formats, "none: the two formats above apply"},
    {"ORVEL_TEST_RESULT_CODE", "--result_code", "no", "whether the exit code says if the test passed",
     "no (the exit code is then 0 whatever the results)", "yes"},
    {"ORVEL_TESTS_TO_RUN", "--run_test", "SELECTION", "the test units to run",
     "patterns separated by commas: a path of unit names such as suite/case, * in a name for any "
     "characters, !PATTERN to exclude, @LABEL for the units with that label",
     "every test case"},
    {"ORVEL_TEST_LIST_CONTENT", "--list_content", "FORM",
     "write the test units (honouring --run_test) to the standard output instead of running them",
     accepted_listings, "no listing"},
    {"ORVEL_TEST_LIST_FILE", "--list_file", "PATH",
     "with --list_content, write the listing to this file instead of the standard output", "a file path",
     "none: the standard output"},
    {"ORVEL_TEST_TIME_LIMIT", "--time_limit", "SECONDS",
     "the time limit of every test case that has none of its own", "a whole number of seconds, 0 for none",
     "0"},
    {"ORVEL_TEST_JUNIT", "--junit", "PATH", "also write the results as a JUnit XML file", "a file path",
     "none (under Bazel: XML_OUTPUT_FILE)"},
    {"ORVEL_TEST_SHARD", "--shard", "K/N",
     "run only the selected test cases whose position in the run order is K modulo N", "K/N with 0 <= K < N",
     "0/1 (under Bazel: TEST_SHARD_INDEX/TEST_TOTAL_SHARDS)"},
    {"ORVEL_TEST_DURATIONS", "--durations", "N",
     "after the report, list the N slowest test cases with their wall-clock time on the standard error",
     "a whole number, 0 for no list", "0"},
    {"ORVEL_TEST_ABORT_AFTER", "--abort_after", "N",
     "stop the run at the end of the test case in which the N-th assertion failed or an error happened",
     "a whole number, 0 for never", "0"},
    {"ORVEL_TEST_REPEAT", "--repeat", "N",
     "run the selected test cases N times in this process, or until an iteration fails",
     "a whole number from 1, until_failure (any letter case)", "1"},
    {"ORVEL_TEST_JOBS", "--jobs", "N", "run the test cases in N worker processes and merge what they report",
     "a whole number of workers, auto for the number of processors", "none: the cases run in this process"},
    {"ORVEL_TEST_ISOLATE", "--isolate", "yes",
     "run the test cases one at a time in a worker process: a case that ends its process ends only itself",
     "yes", "no"},
    {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress", "yes", "draw a progress bar", "yes", "no"},
    {"ORVEL_TEST_BUILD_INFO", "--build_info", "yes", "write the build information at the start of the log",
     "yes", "no"},
    {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors", "no",
     "whether fatal signals are caught and reported as errors", "no", "yes"},
    {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak", "NUMBER",
     "memory-leak detection, where the platform offers it", "a decimal number, optionally negative", "1"},
    {"ORVEL_TEST_RANDOM", "--random", "SEED", "the order of the test cases",
     "0 for the declared order, 1 for a seed taken from the clock, any other number up to 4294967295 for "
     "that seed",
     "0"},
    {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern", "yes",
     "whether output test streams record their pattern files instead of comparing", "yes", "no"},
    {"ORVEL_TEST_COLOR", "--color", "WHEN",
     "colour the errors and warnings of the log and the summary of the report", accepted_colors, "auto"},
    {nullptr, "--help", "", "write this summary and exit", "", ""},
};
static_assert(sizeof descriptions / sizeof descriptions[0] == static_cast<std::size_t>(parameter::count),
              "one description per parameter");

parameter_description const& description_of(parameter p) { return descriptions[static_cast<std::size_t>(p)]; }

using log_level_table = fixed_mapping<const_string, unit_test::log_level, case_ins_less<char const>>;
using report_level_table = fixed_mapping<const_string, unit_test::report_level, case_ins_less<char const>>;

// Whether arg starts with the option name, matched byte for byte; then rest is what follows it.
bool starts_with_option(char const* arg, const_string option, char const*& rest) {
    if (arg == nullptr)
        return false;
    for (char const c : option) {
        if (*arg != c)
            return false;
        ++arg;
    }
    rest = arg;
    return true;
}

// Whether arg is "option=...".
bool matches_option(char const* arg, const_string option) {
    char const* rest = nullptr;
    return starts_with_option(arg, option, rest) && *rest == '=';
}

void remove_argument(int i, int* argc, char** argv) {
    for (int j = i; j < *argc; ++j)
        argv[j] = argv[j + 1];
    --*argc;
}

// Whether the option stands alone as an argument, which is then removed; the first only.
bool take_flag(const_string option, int* argc, char** argv) {
    if (argc == nullptr || argv == nullptr)
        return false;
    for (int i = 1; i < *argc; ++i) {
        char const* rest = nullptr;
        if (starts_with_option(argv[i], option, rest) && *rest == '\0') {
            remove_argument(i, argc, argv);
            return true;
        }
    }
    return false;
}

// The value of one parameter: from the first "--name=value" argument, which is removed from argv,
// or else from the environment; empty when neither gives one. from_option, when given, tells
// whether the value came from the command line.
const_string retrieve_framework_parameter(parameter_description const& d, int* argc, char** argv,
                                          bool* from_option = nullptr) {
    const_string const option(d.option);

    if (argc != nullptr && argv != nullptr && !option.is_empty()) {
        for (int i = 1; i < *argc; ++i) {
            if (!matches_option(argv[i], option))
                continue;
            const_string const value(argv[i] + option.size() + 1);
            remove_argument(i, argc, argv);
            if (from_option)
                *from_option = true;
            return value;
        }
    }

    if (from_option)
        *from_option = false;
    return const_string(d.variable ? std::getenv(d.variable) : nullptr);
}

// The decimal number in text, optionally negative. No character is rejected: each contributes its
// byte value minus '0'. The sum is kept in unsigned long, so a number that does not fit in a long
// wraps around modulo 2^N (N the width of long) instead of overflowing; wherever plain signed
// arithmetic would not overflow, the result is the same as its result.
long interpret_long(const_string text) {
    bool const negative = !text.is_empty() && text[0] == '-';
    if (negative)
        text = text.trim_left(1);

    unsigned long magnitude = 0;
    for (char const c : text)
        magnitude = magnitude * 10ul + static_cast<unsigned long>(static_cast<unsigned char>(c)) -
                    static_cast<unsigned long>('0');
    unsigned long const bits = negative ? 0ul - magnitude : magnitude;

    // Two's-complement reading of the bits, spelled out so that no conversion is implementation-defined.
    if (bits <= static_cast<unsigned long>(LONG_MAX))
        return static_cast<long>(bits);
    return -static_cast<long>(ULONG_MAX - bits) - 1;
}

// Whether text is a decimal number, optionally negative.
bool is_decimal(const_string text) {
    if (!text.is_empty() && text[0] == '-')
        text = text.trim_left(1);
    return !text.is_empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long read_memory_leak(ut_detail::parameters::given_value const& v) {
    constexpr long default_value = 1;
    if (v.text.is_empty())
        return default_value;
    if (!is_decimal(v.text)) {
        ut_detail::parameters::warn_unknown(v);
        return default_value;
    }
    return interpret_long(v.text);
}

// The table's value for the text, with a warning when the text is not empty and not in the table.
template <typename Table, typename Value>
Value look_up(Table const& table, Value unknown, ut_detail::parameters::given_value const& v) {
    Value const found = table[v.text];
    if (!v.text.is_empty() && found == unknown)
        ut_detail::parameters::warn_unknown(v);
    return found;
}

} // namespace

parameter_description const* parameter_descriptions() { return descriptions; }
std::size_t parameter_description_count() { return sizeof descriptions / sizeof descriptions[0]; }

void init(int* argc, char** argv) {
    log_level_table const log_levels(level_invalid, {{"all", level_success},
                                                     {"success", level_success},
                                                     {"test_suite", level_test_suite},
                                                     {"message", level_message},
                                                     {"warning", level_warning},
                                                     {"error", level_error},
                                                     {"cpp_exception", level_cpp_exception},
                                                     {"system_error", level_system_error},
                                                     {"fatal_error", level_fatal_error},
                                                     {"nothing", level_nothing}});
    report_level_table const report_levels(report_level_unset, {{"confirm", report_confirm},
                                                                {"short", report_short},
                                                                {"detailed", report_detailed},
                                                                {"no", report_none}});

    using ut_detail::parameters::given_value;
    auto const retrieve = [argc, argv](parameter p) {
        given_value v{const_string(), &description_of(p), false};
        v.text = retrieve_framework_parameter(*v.description, argc, argv, &v.from_option);
        return v;
    };
    auto const text_of = [&retrieve](parameter p) { return retrieve(p).text; };
    auto const flag = [argc, argv](parameter p) { return take_flag(description_of(p).option, argc, argv); };
    namespace values = ut_detail::parameters;

    s_no_result_code = text_of(parameter::result_code) == "no";
    s_save_pattern = text_of(parameter::save_pattern) == "yes";
    s_show_build_info = text_of(parameter::build_info) == "yes";
    s_show_progress = text_of(parameter::show_progress) == "yes";
    s_catch_sys_errors = text_of(parameter::catch_system_errors) != "no";
    s_tests_to_run = text_of(parameter::run_test);
    s_random_seed = values::interpret_seed(retrieve(parameter::random));
    s_log_level = look_up(log_levels, level_invalid, retrieve(parameter::log_level));
    s_report_level = look_up(report_levels, report_level_unset, retrieve(parameter::report_level));
    s_report_format = values::read_format(retrieve(parameter::report_format));
    s_log_format = values::read_format(retrieve(parameter::log_format));

    given_value const output = retrieve(parameter::output_format);
    if (!output.text.is_empty()) {
        s_report_format = values::read_format(output);
        s_log_format = s_report_format;
    }

    s_detect_mem_leaks = read_memory_leak(retrieve(parameter::detect_memory_leak));

    s_show_help = flag(parameter::help);
    s_list_content = flag(parameter::list_content) ? content_listing::tree
                                                   : values::read_listing(retrieve(parameter::list_content));
    s_time_limit = values::read_time_limit(retrieve(parameter::time_limit));
    s_durations = values::read_count(retrieve(parameter::durations));
    s_abort_after = values::read_count(retrieve(parameter::abort_after));
    values::repetition const repetition = values::read_repeat(retrieve(parameter::repeat));
    s_repeat = repetition.iterations;
    s_repeat_until_failure = repetition.until_failure;
    s_junit_file = text_of(parameter::junit);
    s_list_file = text_of(parameter::list_file);
    values::shard const shard = values::read_sharding(retrieve(parameter::shard));
    s_shard_index = shard.index;
    s_shard_count = shard.count;
    s_color = values::read_color(retrieve(parameter::color));
    s_isolate = flag(parameter::isolate) || text_of(parameter::isolate) == "yes";
    s_jobs = values::read_jobs(retrieve(parameter::jobs));
    if (s_isolate)
        s_jobs = 1;
    ut_detail::parameters::expect_arguments_read();
}

unit_test::log_level log_level() { return s_log_level; }
bool no_result_code() { return s_no_result_code; }
unit_test::report_level report_level() { return s_report_level; }
const_string test_to_run() { return s_tests_to_run; }
bool save_pattern() { return s_save_pattern; }
bool show_build_info() { return s_show_build_info; }
bool show_progress() { return s_show_progress; }
bool catch_sys_errors() { return s_catch_sys_errors; }
output_format report_format() { return s_report_format; }
output_format log_format() { return s_log_format; }
long detect_memory_leak() { return s_detect_mem_leaks; }
int random_seed() { return s_random_seed; }
unsigned int time_limit() { return s_time_limit; }
unsigned long durations() { return s_durations; }
unsigned long abort_after() { return s_abort_after; }
unsigned long repeat() { return s_repeat; }
bool repeat_until_failure() { return s_repeat_until_failure; }
const_string junit_file() { return s_junit_file; }
content_listing list_content() { return s_list_content; }
const_string list_file() { return s_list_file; }
bool show_help() { return s_show_help; }
unsigned long shard_index() { return s_shard_index; }
unsigned long shard_count() { return s_shard_count; }
color_choice color() { return s_color; }
unsigned long jobs() { return s_jobs; }
bool isolate() { return s_isolate; }

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
