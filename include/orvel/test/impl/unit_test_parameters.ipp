#include <orvel/test/unit_test_parameters.hpp>

#include <orvel/test/detail/shortened_text.hpp>
#include <orvel/test/fixed_mapping.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/lexical_cast.hpp>
#include <orvel/test/setup_error.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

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
bool s_arguments_unread;

char const rtc_log_levels[] =
    "all, success, test_suite, message, warning, error, cpp_exception, system_error, fatal_error, "
    "nothing (any letter case)";
char const rtc_report_levels[] = "confirm, short, detailed, no (any letter case)";
char const rtc_formats[] = "HRF, CLF, XML (any letter case)";
char const rtc_listings[] = "tree (also when the option has no value), paths, json (any letter case)";
char const rtc_colors[] = "auto (on a terminal, unless NO_COLOR is set), always, never (any letter case)";

parameter_description const rtc_descriptions[] = {
    {"ORVEL_TEST_LOG_LEVEL", "--log_level", "LEVEL", "the lowest level of the entries the log writes",
     rtc_log_levels, "error"},
    {"ORVEL_TEST_LOG_FORMAT", "--log_format", "FORMAT",
     "the format of the log: compiler-style text (HRF, CLF) or XML", rtc_formats, "HRF"},
    {"ORVEL_TEST_REPORT_LEVEL", "--report_level", "LEVEL", "how much the final report says",
     rtc_report_levels, "confirm"},
    {"ORVEL_TEST_REPORT_FORMAT", "--report_format", "FORMAT", "the format of the final report", rtc_formats,
     "HRF"},
    {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format", "FORMAT", "the format of both the log and the report",
     rtc_formats, "none: the two formats above apply"},
    {"ORVEL_TEST_RESULT_CODE", "--result_code", "no", "whether the exit code says if the test passed",
     "no (the exit code is then 0 whatever the results)", "yes"},
    {"ORVEL_TESTS_TO_RUN", "--run_test", "SELECTION", "the test units to run",
     "patterns separated by commas: a path of unit names such as suite/case, * in a name for any "
     "characters, !PATTERN to exclude, @LABEL for the units with that label",
     "every test case"},
    {"ORVEL_TEST_LIST_CONTENT", "--list_content", "FORM",
     "write the test units (honouring --run_test) to the standard output instead of running them",
     rtc_listings, "no listing"},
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
     "colour the errors and warnings of the log and the summary of the report", rtc_colors, "auto"},
    {nullptr, "--help", "", "write this summary and exit", "", ""},
};

using rtc_name_table = fixed_mapping<const_string, const_string>;
using rtc_log_level_table = fixed_mapping<const_string, unit_test::log_level, case_ins_less<char const>>;
using rtc_report_level_table =
    fixed_mapping<const_string, unit_test::report_level, case_ins_less<char const>>;
using rtc_format_table = fixed_mapping<const_string, output_format, case_ins_less<char const>>;

// Whether arg starts with the option name, matched byte for byte; then rest is what follows it.
bool rtc_starts_with_option(char const* arg, const_string option, char const*& rest) {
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
bool rtc_matches_option(char const* arg, const_string option) {
    char const* rest = nullptr;
    return rtc_starts_with_option(arg, option, rest) && *rest == '=';
}

void rtc_remove_argument(int i, int* argc, char** argv) {
    for (int j = i; j < *argc; ++j)
        argv[j] = argv[j + 1];
    --*argc;
}

// Whether the option stands alone as an argument, which is then removed; the first only.
bool rtc_take_flag(const_string option, int* argc, char** argv) {
    if (argc == nullptr || argv == nullptr)
        return false;
    for (int i = 1; i < *argc; ++i) {
        char const* rest = nullptr;
        if (rtc_starts_with_option(argv[i], option, rest) && *rest == '\0') {
            rtc_remove_argument(i, argc, argv);
            return true;
        }
    }
    return false;
}

// The value of one parameter: from the first "--name=value" argument, which is removed from argv,
// or else from the environment; empty when neither gives one. from_option, when given, tells
// whether the value came from the command line.
const_string retrieve_framework_parameter(const_string parameter_name, int* argc, char** argv,
                                          bool* from_option = nullptr) {
    // Environment-variable name to command-line option name, built on the first call.
    static rtc_name_table const parameter_names(const_string(),
                                                {{"ORVEL_TEST_LOG_LEVEL", "--log_level"},
                                                 {"ORVEL_TEST_RESULT_CODE", "--result_code"},
                                                 {"ORVEL_TEST_REPORT_LEVEL", "--report_level"},
                                                 {"ORVEL_TESTS_TO_RUN", "--run_test"},
                                                 {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern"},
                                                 {"ORVEL_TEST_BUILD_INFO", "--build_info"},
                                                 {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress"},
                                                 {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors"},
                                                 {"ORVEL_TEST_REPORT_FORMAT", "--report_format"},
                                                 {"ORVEL_TEST_LOG_FORMAT", "--log_format"},
                                                 {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format"},
                                                 {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak"},
                                                 {"ORVEL_TEST_RANDOM", "--random"},
                                                 {"ORVEL_TEST_LIST_CONTENT", "--list_content"},
                                                 {"ORVEL_TEST_TIME_LIMIT", "--time_limit"},
                                                 {"ORVEL_TEST_DURATIONS", "--durations"},
                                                 {"ORVEL_TEST_ABORT_AFTER", "--abort_after"},
                                                 {"ORVEL_TEST_REPEAT", "--repeat"},
                                                 {"ORVEL_TEST_JUNIT", "--junit"},
                                                 {"ORVEL_TEST_SHARD", "--shard"},
                                                 {"ORVEL_TEST_COLOR", "--color"},
                                                 {"ORVEL_TEST_JOBS", "--jobs"},
                                                 {"ORVEL_TEST_ISOLATE", "--isolate"},
                                                 {"ORVEL_TEST_LIST_FILE", "--list_file"}});
    const_string const option = parameter_names[parameter_name];

    if (argc != nullptr && argv != nullptr && !option.is_empty()) {
        for (int i = 1; i < *argc; ++i) {
            if (!rtc_matches_option(argv[i], option))
                continue;
            const_string const value(argv[i] + option.size() + 1);
            rtc_remove_argument(i, argc, argv);
            if (from_option)
                *from_option = true;
            return value;
        }
    }

    if (from_option)
        *from_option = false;
    return const_string(std::getenv(parameter_name.to_string<std::string>().c_str()));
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

parameter_description const& rtc_description_of(const_string variable) {
    for (parameter_description const& d : rtc_descriptions)
        if (d.variable && variable == d.variable)
            return d;
    throw std::logic_error("Unknown run-time parameter");
}

// A parameter's value with where it came from, for the messages about it.
struct rtc_value {
    const_string text;
    parameter_description const* description;
    bool from_option;

    // "--name=value" or "VARIABLE=value", as the user wrote it; a value longer than a line is cut
    // short after its first 60 bytes.
    std::string as_given() const {
        return std::string(from_option ? description->option : description->variable) + '=' +
               ut_detail::shortened_text(text);
    }
};

// Warns that a parameter's value is unknown and its default applies.
void rtc_warn_unknown(rtc_value const& v) {
    std::cerr << "Orvel.Test warning: unknown value in " << v.as_given()
              << ", the default applies; accepted values: " << v.description->accepted << std::endl;
}

// The seed as an unsigned 32-bit number read back as int: values above INT_MAX come out negative.
// A seed that cannot be read ends the setup: another order than the one asked for could not be
// reproduced.
int rtc_interpret_seed(rtc_value const& v) {
    if (v.text.is_empty())
        return 0;
    unsigned int seed = 0;
    try {
        seed = lexical_cast<unsigned int>(v.text);
    } catch (bad_lexical_cast const&) {
        throw setup_error("unknown value in " + v.as_given() +
                          "; accepted values: " + v.description->accepted);
    }
    if (seed <= static_cast<unsigned int>(INT_MAX))
        return static_cast<int>(seed);
    return -static_cast<int>(UINT_MAX - seed) - 1;
}

// Whether text is a decimal number, optionally negative.
bool rtc_is_decimal(const_string text) {
    if (!text.is_empty() && text[0] == '-')
        text = text.trim_left(1);
    return !text.is_empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long rtc_read_memory_leak(rtc_value const& v) {
    constexpr long default_value = 1;
    if (v.text.is_empty())
        return default_value;
    if (!rtc_is_decimal(v.text)) {
        rtc_warn_unknown(v);
        return default_value;
    }
    return interpret_long(v.text);
}

// The table's value for the text, with a warning when the text is not empty and not in the table.
template <typename Table, typename Value>
Value rtc_look_up(Table const& table, Value unknown, rtc_value const& v) {
    Value const found = table[v.text];
    if (!v.text.is_empty() && found == unknown)
        rtc_warn_unknown(v);
    return found;
}

// Whether text is one of the names, in any letter case.
bool rtc_names_one_of(const_string text, std::initializer_list<char const*> names) {
    case_ins_less<char const> const less;
    for (char const* name : names)
        if (!less(text, const_string(name)) && !less(const_string(name), text))
            return true;
    return false;
}

output_format rtc_read_format(rtc_value const& v) {
    rtc_format_table const formats(output_plain,
                                   {{"HRF", output_plain}, {"CLF", output_plain}, {"XML", output_xml}});
    if (!v.text.is_empty() && !rtc_names_one_of(v.text, {"HRF", "CLF", "XML"}))
        rtc_warn_unknown(v);
    return formats[v.text];
}

color_choice rtc_read_color(rtc_value const& v) {
    if (rtc_names_one_of(v.text, {"always"}))
        return color_choice::always;
    if (rtc_names_one_of(v.text, {"never"}))
        return color_choice::never;
    if (!v.text.is_empty() && !rtc_names_one_of(v.text, {"auto"}))
        rtc_warn_unknown(v);
    return color_choice::automatic;
}

content_listing rtc_read_listing(rtc_value const& v) {
    if (v.text.is_empty())
        return content_listing::none;
    if (rtc_names_one_of(v.text, {"paths"}))
        return content_listing::paths;
    if (rtc_names_one_of(v.text, {"json"}))
        return content_listing::json;
    if (!rtc_names_one_of(v.text, {"tree"}))
        rtc_warn_unknown(v);
    return content_listing::tree;
}

// A whole number; false for anything else, including a number too large for the type.
bool rtc_read_unsigned(const_string text, unsigned long& number) {
    if (text.is_empty() || text.size() > 9)
        return false;
    number = 0;
    for (char const c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// A whole number, 0 when the value is empty or, with a warning, not a whole number.
unsigned long rtc_read_count(rtc_value const& v) {
    unsigned long number = 0;
    if (v.text.is_empty())
        return 0;
    if (!rtc_read_unsigned(v.text, number)) {
        rtc_warn_unknown(v);
        return 0;
    }
    return number;
}

// A number of iterations from 1, or until_failure; 1 when the value is empty or, with a warning,
// neither.
void rtc_read_repeat(rtc_value const& v) {
    s_repeat = 1;
    s_repeat_until_failure = rtc_names_one_of(v.text, {"until_failure"});
    unsigned long iterations = 0;
    if (v.text.is_empty() || s_repeat_until_failure)
        return;
    if (!rtc_read_unsigned(v.text, iterations) || iterations == 0) {
        rtc_warn_unknown(v);
        return;
    }
    s_repeat = iterations;
}

unsigned int rtc_read_time_limit(rtc_value const& v) { return static_cast<unsigned int>(rtc_read_count(v)); }

// "K/N" with K < N; a shard that cannot be read cannot fall back to running every case, which
// would run some cases in several shards.
void rtc_read_shard(const_string text, std::string const& given) {
    s_shard_index = 0;
    s_shard_count = 1;
    if (text.is_empty())
        return;
    char const* const slash = std::find(text.begin(), text.end(), '/');
    unsigned long index = 0;
    unsigned long count = 0;
    if (slash == text.end() || !rtc_read_unsigned(const_string(text.begin(), slash), index) ||
        !rtc_read_unsigned(const_string(slash + 1, text.end()), count) || count == 0 || index >= count)
        throw setup_error("the shard in " + given + " is not K/N with 0 <= K < N");
    s_shard_index = index;
    s_shard_count = count;
}

// The shard from --shard or ORVEL_TEST_SHARD, else from Bazel's TEST_SHARD_INDEX and
// TEST_TOTAL_SHARDS.
void rtc_read_sharding(rtc_value const& v) {
    if (!v.text.is_empty()) {
        rtc_read_shard(v.text, v.as_given());
        return;
    }
    const_string const total(std::getenv("TEST_TOTAL_SHARDS"));
    if (total.is_empty()) {
        rtc_read_shard(const_string(), std::string());
        return;
    }
    const_string const index(std::getenv("TEST_SHARD_INDEX"));
    std::string const shard = index.to_string<std::string>() + "/" + total.to_string<std::string>();
    rtc_read_shard(const_string(shard), "TEST_SHARD_INDEX=" + index.to_string<std::string>() +
                                            " TEST_TOTAL_SHARDS=" + total.to_string<std::string>());
}

// A number of workers, or "auto" for the processors this process may run on; none when empty.
unsigned long rtc_read_jobs(rtc_value const& v) {
    if (v.text.is_empty())
        return 0;
    if (rtc_names_one_of(v.text, {"auto"})) {
        long const processors = sysconf(_SC_NPROCESSORS_ONLN);
        return processors > 0 ? static_cast<unsigned long>(processors) : 1;
    }
    unsigned long jobs = 0;
    if (!rtc_read_unsigned(v.text, jobs) || jobs == 0)
        throw setup_error("the number of workers in " + v.as_given() +
                          " is not a whole number above 0 or auto");
    return jobs;
}

// A name as compared for the nearest option: lower case, '-' read as '_'.
std::string rtc_comparable(const_string name) {
    std::string out(name.begin(), name.end());
    for (char& c : out)
        c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number of insertions, deletions, substitutions and swaps of neighbours that turn a into b.
std::size_t rtc_edit_distance(std::string const& a, std::string const& b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t const cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

// What the library makes of an argument it left: nothing (an empty problem), or what is wrong
// with it and a hint; near when it is within two edits of an option the library reads.
struct rtc_left_argument {
    std::string problem;
    std::string hint;
    bool near;
};

// Whether the option is also read alone, without "=value".
bool rtc_is_flag(parameter_description const& d) {
    return *d.value_form == '\0' || const_string(d.option) == "--list_content" ||
           const_string(d.option) == "--isolate";
}

// "did you mean OPTION?", or "did you mean OPTION=VALUE?" when a value is given.
std::string rtc_did_you_mean(parameter_description const& d, char const* value) {
    std::string text = std::string("did you mean ") + d.option;
    if (value != nullptr)
        text += '=' + ut_detail::shortened_text(const_string(value));
    return text + '?';
}

// The argument after an option written without "=", when it looks like the value written apart.
char const* rtc_value_apart(char const* next) {
    return next != nullptr && *next != '\0' && *next != '-' ? next : nullptr;
}

// The one-letter options that other programs take for these.
parameter_description const* rtc_short_form(char letter) {
    char const* const option = letter == 't'   ? "--run_test"
                               : letter == 'l' ? "--log_level"
                               : letter == 'h' ? "--help"
                                               : nullptr;
    if (option == nullptr)
        return nullptr;
    for (parameter_description const& d : rtc_descriptions)
        if (const_string(d.option) == option)
            return &d;
    return nullptr;
}

rtc_left_argument rtc_judge(char const* arg, char const* next) {
    const_string const text(arg);
    if (text.size() < 2 || text[0] != '-')
        return {};
    bool const two_dashes = text[1] == '-';
    char const* const name_begin = arg + (two_dashes ? 2 : 1);
    char const* const equals = std::find(name_begin, text.end(), '=');
    const_string const name(name_begin, equals);
    if (name.is_empty())
        return {};
    std::string const shown = ut_detail::shortened_text(text);
    bool const has_value = equals != text.end();

    for (parameter_description const& d : rtc_descriptions) {
        if (!two_dashes || name != const_string(d.option).trim_left(2))
            continue;
        if (*d.value_form == '\0' && has_value)
            return {shown + ": " + d.option + " takes no value", rtc_did_you_mean(d, nullptr), true};
        if (has_value || rtc_is_flag(d))
            return {shown + " repeats an option already given", "only the first counts", true};
        char const* const apart = rtc_value_apart(next);
        return {shown + " without a value after '='", rtc_did_you_mean(d, apart ? apart : d.value_form),
                true};
    }

    std::string const unknown = "unknown option " + shown;
    if (!two_dashes && name.size() == 1) {
        parameter_description const* const d = rtc_short_form(name[0]);
        char const* const apart = has_value || !d || *d->value_form == '\0' ? nullptr : rtc_value_apart(next);
        return {unknown, d ? rtc_did_you_mean(*d, apart) : "--help lists the options", false};
    }
    // Only names of about the same length can be near; the distance to the others is not worked out.
    constexpr std::size_t near_distance = 2;
    std::string const wanted = rtc_comparable(name);
    parameter_description const* nearest = nullptr;
    std::size_t nearest_distance = near_distance + 1;
    for (parameter_description const& d : rtc_descriptions) {
        std::string const known = rtc_comparable(const_string(d.option).trim_left(2));
        if (wanted.size() > known.size() + near_distance || known.size() > wanted.size() + near_distance)
            continue;
        std::size_t const distance = rtc_edit_distance(wanted, known);
        if (distance < nearest_distance) {
            nearest = &d;
            nearest_distance = distance;
        }
    }
    if (nearest == nullptr)
        return {unknown, "--help lists the options", false};
    return {unknown, rtc_did_you_mean(*nearest, nullptr), true};
}

} // namespace

parameter_description const* parameter_descriptions() { return rtc_descriptions; }
std::size_t parameter_description_count() { return sizeof rtc_descriptions / sizeof rtc_descriptions[0]; }

void init(int* argc, char** argv) {
    rtc_log_level_table const log_levels(level_invalid, {{"all", level_success},
                                                         {"success", level_success},
                                                         {"test_suite", level_test_suite},
                                                         {"message", level_message},
                                                         {"warning", level_warning},
                                                         {"error", level_error},
                                                         {"cpp_exception", level_cpp_exception},
                                                         {"system_error", level_system_error},
                                                         {"fatal_error", level_fatal_error},
                                                         {"nothing", level_nothing}});
    rtc_report_level_table const report_levels(report_level_unset, {{"confirm", report_confirm},
                                                                    {"short", report_short},
                                                                    {"detailed", report_detailed},
                                                                    {"no", report_none}});

    auto const retrieve = [argc, argv](char const* name) {
        return retrieve_framework_parameter(name, argc, argv);
    };
    auto const retrieve_described = [argc, argv](char const* name) {
        rtc_value v{const_string(), &rtc_description_of(name), false};
        v.text = retrieve_framework_parameter(name, argc, argv, &v.from_option);
        return v;
    };

    s_no_result_code = retrieve("ORVEL_TEST_RESULT_CODE") == "no";
    s_save_pattern = retrieve("ORVEL_TEST_SAVE_PATTERN") == "yes";
    s_show_build_info = retrieve("ORVEL_TEST_BUILD_INFO") == "yes";
    s_show_progress = retrieve("ORVEL_TEST_SHOW_PROGRESS") == "yes";
    s_catch_sys_errors = retrieve("ORVEL_TEST_CATCH_SYSTEM_ERRORS") != "no";
    s_tests_to_run = retrieve("ORVEL_TESTS_TO_RUN");
    s_random_seed = rtc_interpret_seed(retrieve_described("ORVEL_TEST_RANDOM"));
    s_log_level = rtc_look_up(log_levels, level_invalid, retrieve_described("ORVEL_TEST_LOG_LEVEL"));
    s_report_level =
        rtc_look_up(report_levels, report_level_unset, retrieve_described("ORVEL_TEST_REPORT_LEVEL"));
    s_report_format = rtc_read_format(retrieve_described("ORVEL_TEST_REPORT_FORMAT"));
    s_log_format = rtc_read_format(retrieve_described("ORVEL_TEST_LOG_FORMAT"));

    rtc_value const output = retrieve_described("ORVEL_TEST_OUTPUT_FORMAT");
    if (!output.text.is_empty()) {
        s_report_format = rtc_read_format(output);
        s_log_format = s_report_format;
    }

    s_detect_mem_leaks = rtc_read_memory_leak(retrieve_described("ORVEL_TEST_DETECT_MEMORY_LEAK"));

    s_show_help = rtc_take_flag("--help", argc, argv);
    s_list_content = rtc_take_flag("--list_content", argc, argv)
                         ? content_listing::tree
                         : rtc_read_listing(retrieve_described("ORVEL_TEST_LIST_CONTENT"));
    s_time_limit = rtc_read_time_limit(retrieve_described("ORVEL_TEST_TIME_LIMIT"));
    s_durations = rtc_read_count(retrieve_described("ORVEL_TEST_DURATIONS"));
    s_abort_after = rtc_read_count(retrieve_described("ORVEL_TEST_ABORT_AFTER"));
    rtc_read_repeat(retrieve_described("ORVEL_TEST_REPEAT"));
    s_junit_file = retrieve("ORVEL_TEST_JUNIT");
    s_list_file = retrieve("ORVEL_TEST_LIST_FILE");
    rtc_read_sharding(retrieve_described("ORVEL_TEST_SHARD"));
    s_color = rtc_read_color(retrieve_described("ORVEL_TEST_COLOR"));
    s_isolate = rtc_take_flag("--isolate", argc, argv) || retrieve("ORVEL_TEST_ISOLATE") == "yes";
    s_jobs = rtc_read_jobs(retrieve_described("ORVEL_TEST_JOBS"));
    if (s_isolate)
        s_jobs = 1;
    s_arguments_unread = false;
}

void arguments_unread() { s_arguments_unread = true; }

void check_left_arguments(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (const_string(argv[i]) == "--")
            return;
        rtc_left_argument const judged = rtc_judge(argv[i], i + 1 < argc ? argv[i + 1] : nullptr);
        if (judged.problem.empty())
            continue;
        if (s_arguments_unread)
            throw setup_error(judged.problem + "; " + judged.hint);
        if (judged.near)
            std::cerr << "Orvel.Test warning: " << judged.problem << ", passed on to the program; "
                      << judged.hint << std::endl;
    }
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
