#include <orvel/test/unit_test_parameters.hpp>

#include <orvel/test/fixed_mapping.hpp>
#include <orvel/test/lexical_cast.hpp>

#include <climits>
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

using rtc_name_table = fixed_mapping<const_string, const_string>;
using rtc_log_level_table = fixed_mapping<const_string, unit_test::log_level, case_ins_less<char const>>;
using rtc_report_level_table =
    fixed_mapping<const_string, unit_test::report_level, case_ins_less<char const>>;
using rtc_format_table = fixed_mapping<const_string, output_format, case_ins_less<char const>>;

// Whether arg is "option=..." with the option name matched byte for byte.
bool rtc_matches_option(char const* arg, const_string option) {
    if (arg == nullptr)
        return false;
    for (char const c : option) {
        if (*arg != c)
            return false;
        ++arg;
    }
    return *arg == '=';
}

// The value of one parameter: from the first "--name=value" argument, which is removed from argv,
// or else from the environment; empty when neither gives one.
const_string retrieve_framework_parameter(const_string parameter_name, int* argc, char** argv) {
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
                                                 {"ORVEL_TEST_RANDOM", "--random"}});
    const_string const option = parameter_names[parameter_name];

    if (argc != nullptr && argv != nullptr && !option.is_empty()) {
        for (int i = 1; i < *argc; ++i) {
            if (!rtc_matches_option(argv[i], option))
                continue;
            const_string const value(argv[i] + option.size() + 1);
            for (int j = i; j < *argc; ++j)
                argv[j] = argv[j + 1];
            --*argc;
            return value;
        }
    }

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

// The seed as an unsigned 32-bit number read back as int: values above INT_MAX come out negative.
int rtc_interpret_seed(const_string text) {
    if (text.is_empty())
        return 0;
    unsigned int const seed = lexical_cast<unsigned int>(text);
    if (seed <= static_cast<unsigned int>(INT_MAX))
        return static_cast<int>(seed);
    return -static_cast<int>(UINT_MAX - seed) - 1;
}

} // namespace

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
    rtc_format_table const formats(output_plain,
                                   {{"HRF", output_plain}, {"CLF", output_plain}, {"XML", output_xml}});

    auto const retrieve = [argc, argv](char const* name) {
        return retrieve_framework_parameter(name, argc, argv);
    };

    s_no_result_code = retrieve("ORVEL_TEST_RESULT_CODE") == "no";
    s_save_pattern = retrieve("ORVEL_TEST_SAVE_PATTERN") == "yes";
    s_show_build_info = retrieve("ORVEL_TEST_BUILD_INFO") == "yes";
    s_show_progress = retrieve("ORVEL_TEST_SHOW_PROGRESS") == "yes";
    s_catch_sys_errors = retrieve("ORVEL_TEST_CATCH_SYSTEM_ERRORS") != "no";
    s_tests_to_run = retrieve("ORVEL_TESTS_TO_RUN");
    s_random_seed = rtc_interpret_seed(retrieve("ORVEL_TEST_RANDOM"));
    s_log_level = log_levels[retrieve("ORVEL_TEST_LOG_LEVEL")];
    s_report_level = report_levels[retrieve("ORVEL_TEST_REPORT_LEVEL")];
    s_report_format = formats[retrieve("ORVEL_TEST_REPORT_FORMAT")];
    s_log_format = formats[retrieve("ORVEL_TEST_LOG_FORMAT")];

    const_string const output = retrieve("ORVEL_TEST_OUTPUT_FORMAT");
    if (!output.is_empty()) {
        s_report_format = formats[output];
        s_log_format = s_report_format;
    }

    const_string const leaks = retrieve("ORVEL_TEST_DETECT_MEMORY_LEAK");
    s_detect_mem_leaks = leaks.is_empty() ? 1 : interpret_long(leaks);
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

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel
