// runtime_config::init over arbitrary argument vectors and environment values. A reference reading
// of the thirteen parameters says what each accessor must return; the argument vector must come
// out as the input without exactly the consumed options, the others in their order, the count
// matching it and a null pointer after the last argument.
#include "fuzz_support.hpp"

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace rc = orvel::unit_test::runtime_config;

// The parameters in the order init reads them.
enum parameter {
    // The enumerators index s_names and both arrays of expectation, so a parameter has to sit at
    // the same position here and in s_names. The position relative to p_random also matters:
    // check_values compares the parameters after it only when the seed was readable.
    p_result_code,
    p_save_pattern,
    p_build_info,
    p_show_progress,
    p_catch_system_errors,
    p_tests_to_run,
    p_random,
    p_log_level,
    p_report_level,
    p_report_format,
    p_log_format,
    p_output_format,
    p_detect_memory_leak,
    // Stays last, so that it equals the number of parameters. It sizes the arrays, and as
    // expectation::read it means that no seed stopped the reading.
    parameter_count
};

struct parameter_names {
    char const* variable;
    char const* option;
};

// A forgotten row would still compile and leave null pointers for strlen and getenv to read. The
// names are spelled out because they cannot be derived from each other: ORVEL_TESTS_TO_RUN goes
// with --run_test.
parameter_names const s_names[parameter_count] = {
    {"ORVEL_TEST_RESULT_CODE", "--result_code"},
    {"ORVEL_TEST_SAVE_PATTERN", "--save_pattern"},
    {"ORVEL_TEST_BUILD_INFO", "--build_info"},
    {"ORVEL_TEST_SHOW_PROGRESS", "--show_progress"},
    {"ORVEL_TEST_CATCH_SYSTEM_ERRORS", "--catch_system_errors"},
    {"ORVEL_TESTS_TO_RUN", "--run_test"},
    {"ORVEL_TEST_RANDOM", "--random"},
    {"ORVEL_TEST_LOG_LEVEL", "--log_level"},
    {"ORVEL_TEST_REPORT_LEVEL", "--report_level"},
    {"ORVEL_TEST_REPORT_FORMAT", "--report_format"},
    {"ORVEL_TEST_LOG_FORMAT", "--log_format"},
    {"ORVEL_TEST_OUTPUT_FORMAT", "--output_format"},
    {"ORVEL_TEST_DETECT_MEMORY_LEAK", "--detect_memory_leak"},
};

// Words the values are likely to be made of, so that the fuzzer reaches every table row.
char const* const s_words[] = {"yes",          "no",          "all",
                               "success",      "test_suite",  "message",
                               "warning",      "error",       "cpp_exception",
                               "system_error", "fatal_error", "nothing",
                               "confirm",      "short",       "detailed",
                               "HRF",          "CLF",         "XML",
                               "xml",          "Warning",     "NO",
                               "YES",          "0",           "1",
                               "42",           "-3",          "4294967295",
                               "4294967296",   "12x",         ""};

std::string consume_value(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return s_words[in.ConsumeIntegralInRange<std::size_t>(0, sizeof s_words / sizeof s_words[0] - 1)];
    std::string value = in.ConsumeRandomLengthString(24);
    // Cuts the text where a C string reader such as setenv would end it. Without a null character
    // find gives npos, and substr keeps everything.
    return value.substr(0, value.find('\0'));
}

// An option of the table, a near miss of one, or any text.
std::string consume_argument(FuzzedDataProvider& in) {
    std::string const option = s_names[in.ConsumeIntegralInRange<int>(0, parameter_count - 1)].option;
    // Values 4 to 7 reach the default, so half of the range yields a well-formed option. Cases 0
    // to 2 yield texts that matches_option refuses: no equals sign, one dash too few, or a space
    // in place of the equals sign.
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return option;
    case 1:
        return option.substr(1) + "=" + consume_value(in);
    case 2:
        return option + " " + consume_value(in);
    case 3: {
        std::string text = in.ConsumeRandomLengthString(32);
        return text.substr(0, text.find('\0'));
    }
    default:
        return option + "=" + consume_value(in);
    }
}

// Comparing the sizes first rules out prefixes and keeps the index inside b.
bool same_letters(std::string const& a, char const* b) {
    if (a.size() != std::strlen(b))
        return false;
    // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Both arrays share N, so tables of different lengths do not compile. Words and values pair up by
// position, and text that matches no word, the empty text included, gives absent.
template <typename T, std::size_t N>
T table_value(std::string const& text, char const* const (&words)[N], T const (&values)[N], T absent) {
    for (std::size_t i = 0; i < N; ++i)
        if (same_letters(text, words[i]))
            return values[i];
    return absent;
}

orvel::unit_test::log_level reference_log_level(std::string const& text) {
    using namespace orvel::unit_test;
    static char const* const words[] = {"all",   "success",       "test_suite",   "message",     "warning",
                                        "error", "cpp_exception", "system_error", "fatal_error", "nothing"};
    static log_level const values[] = {
        level_success, level_success,       level_test_suite,   level_message,     level_warning,
        level_error,   level_cpp_exception, level_system_error, level_fatal_error, level_nothing};
    return table_value(text, words, values, level_invalid);
}

// An unknown word gives report_level_unset, which is distinct from the report_none that "no" asks
// for.
orvel::unit_test::report_level reference_report_level(std::string const& text) {
    using namespace orvel::unit_test;
    static char const* const words[] = {"confirm", "short", "detailed", "no"};
    static report_level const values[] = {report_confirm, report_short, report_detailed, report_none};
    return table_value(text, words, values, report_level_unset);
}

// Since unknown text also means plain, XML in any letter case is the one word that changes the
// result.
orvel::unit_test::output_format reference_format(std::string const& text) {
    using namespace orvel::unit_test;
    static char const* const words[] = {"HRF", "CLF", "XML"};
    static output_format const values[] = {output_plain, output_plain, output_xml};
    return table_value(text, words, values, output_plain);
}

// A decimal number, optionally negative, wrapping around modulo 2^N; anything else gives 1.
long reference_long(std::string const& text) {
    std::size_t at = 0;
    bool const negative = !text.empty() && text[0] == '-';
    if (negative)
        at = 1;
    // Rejects the empty text, a lone minus sign, a leading plus sign and trailing letters: "12x"
    // gives 1.
    if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
        return 1;
    unsigned long magnitude = 0;
    // The arithmetic is unsigned so that too many digits wrap around instead of overflowing a
    // signed type, which would be undefined.
    for (; at < text.size(); ++at)
        magnitude = magnitude * 10 + static_cast<unsigned char>(text[at]) - static_cast<unsigned long>('0');
    // For "-3" the magnitude is 3, and 0 - 3 wraps to the unsigned value that converts to -3.
    return static_cast<long>(negative ? 0 - magnitude : magnitude);
}

// Whether the seed text is one unsigned number (see the lexical_cast target), and its value.
bool reference_seed(std::string const& text, int& seed) {
    // An absent seed arrives here as empty text and counts as 0, so it does not stop init.
    if (text.empty()) {
        seed = 0;
        return true;
    }
    std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
    bool const negative = text[0] == '-';
    if (at == text.size())
        return false;
    unsigned long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(text[at] - '0');
        // Testing after each digit keeps the magnitude small enough that the next multiplication
        // by ten cannot overflow. With a 32-bit unsigned int, "4294967295" passes and "4294967296"
        // fails at its last digit. On failure seed keeps its old value.
        if (magnitude > UINT_MAX)
            return false;
    }
    // The negation wraps: "-3" becomes 4294967293 with 32 bits, and the cast to int below turns
    // that into -3.
    unsigned int const value =
        negative ? 0u - static_cast<unsigned int>(magnitude) : static_cast<unsigned int>(magnitude);
    seed = static_cast<int>(value);
    return true;
}

// What one call of init must produce, worked out beforehand by expect. The pointers refer to the
// caller's argument texts and to the environment, so both must stay unchanged until the checks are
// done.
struct expectation {
    // The arguments after index 0 that init must leave, in order.
    std::vector<char*> remaining;
    // The value each parameter gets, and where it comes from (null when it is empty).
    std::string values[parameter_count];
    char const* sources[parameter_count] = {};
    // How many parameters are read before the seed stops init; all of them when it does not.
    int read = parameter_count;
};

// The character after the name is read only once the whole name has matched, so at worst it is the
// terminator of arg. Letter case counts here, unlike in the table words.
bool matches_option(char const* arg, char const* option) {
    std::size_t const length = std::strlen(option);
    return std::strncmp(arg, option, length) == 0 && arg[length] == '=';
}

// Needs argc to be at least 1, and works on a copy of the pointers, leaving argv itself for init
// to change.
expectation expect(int argc, char** argv) {
    expectation e;
    e.remaining.assign(argv + 1, argv + argc);
    for (int p = 0; p < parameter_count; ++p) {
        char const* value = nullptr;
        // The first match wins and later duplicates stay: from "--random=1 --random=2" the value
        // is 1 and the second argument remains.
        for (auto it = e.remaining.begin(); it != e.remaining.end(); ++it) {
            if (matches_option(*it, s_names[p].option)) {
                // The extra 1 steps over the equals sign. For "--random=" this is a pointer to
                // empty text, not null, so the environment is not consulted.
                value = *it + std::strlen(s_names[p].option) + 1;
                e.remaining.erase(it);
                // The erase has invalidated the iterator, so the loop must end here.
                break;
            }
        }
        if (value == nullptr)
            value = std::getenv(s_names[p].variable);
        e.values[p] = value != nullptr ? value : "";
        e.sources[p] = value;
        int seed = 0;
        // The test comes after the removal above, so an unreadable seed is still a consumed
        // argument, while options of later parameters stay in remaining. In that case read is 6,
        // the index of p_random.
        if (p == p_random && !reference_seed(e.values[p], seed)) {
            e.read = p;
            break;
        }
    }
    return e;
}

// Compares addresses, not text: init has to move the original pointers rather than replace them.
// The count is checked first because the last check indexes with it.
void check_arguments(int argc, char** argv, char* program, expectation const& e) {
    FUZZ_CHECK(argc == static_cast<int>(e.remaining.size()) + 1, std::to_string(argc));
    FUZZ_CHECK(argv[0] == program, "");
    for (std::size_t i = 0; i < e.remaining.size(); ++i)
        FUZZ_CHECK(argv[i + 1] == e.remaining[i], "argument " + std::to_string(i + 1));
    FUZZ_CHECK(argv[argc] == nullptr, "");
}

void check_values(expectation const& e) {
    using namespace orvel::unit_test;
    std::string const* const v = e.values;
    // These five comparisons are exact, so "NO" does not count as "no". Empty text leaves the
    // first four false and catch_sys_errors true.
    FUZZ_CHECK(rc::no_result_code() == (v[p_result_code] == "no"), v[p_result_code]);
    FUZZ_CHECK(rc::save_pattern() == (v[p_save_pattern] == "yes"), v[p_save_pattern]);
    FUZZ_CHECK(rc::show_build_info() == (v[p_build_info] == "yes"), v[p_build_info]);
    FUZZ_CHECK(rc::show_progress() == (v[p_show_progress] == "yes"), v[p_show_progress]);
    FUZZ_CHECK(rc::catch_sys_errors() == (v[p_catch_system_errors] != "no"), v[p_catch_system_errors]);
    // The text is not copied: it is the one in the argument or the environment.
    const_string const tests = rc::test_to_run();
    FUZZ_CHECK(tests == const_string(v[p_tests_to_run].data(), v[p_tests_to_run].size()), v[p_tests_to_run]);
    // An empty view may point anywhere, so the address is compared only when there is text.
    if (e.sources[p_tests_to_run] != nullptr && !v[p_tests_to_run].empty())
        FUZZ_CHECK(tests.begin() == e.sources[p_tests_to_run], v[p_tests_to_run]);
    // The seed was unreadable and init stopped there, so the accessors of the seed and of the
    // later parameters are not compared.
    if (e.read <= p_random)
        return;
    int seed = 0;
    // The result can be ignored because expect has already accepted this text.
    reference_seed(v[p_random], seed);
    FUZZ_CHECK(rc::random_seed() == seed, v[p_random]);
    FUZZ_CHECK(rc::log_level() == reference_log_level(v[p_log_level]), v[p_log_level]);
    FUZZ_CHECK(rc::report_level() == reference_report_level(v[p_report_level]), v[p_report_level]);
    output_format report = reference_format(v[p_report_format]);
    output_format log = reference_format(v[p_log_format]);
    // Any non-empty output format overrides both others, even an unknown word: with "42" here and
    // XML as report format, both are expected to be plain.
    if (!v[p_output_format].empty())
        report = log = reference_format(v[p_output_format]);
    FUZZ_CHECK(rc::report_format() == report, v[p_report_format] + " / " + v[p_output_format]);
    FUZZ_CHECK(rc::log_format() == log, v[p_log_format] + " / " + v[p_output_format]);
    long const leaks = v[p_detect_memory_leak].empty() ? 1 : reference_long(v[p_detect_memory_leak]);
    FUZZ_CHECK(rc::detect_memory_leak() == leaks, v[p_detect_memory_leak]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Every variable is either set or removed, so nothing carries over from the previous input. A
    // variable set to empty text is still found by getenv, unlike a removed one.
    for (parameter_names const& names : s_names) {
        if (in.ConsumeBool())
            setenv(names.variable, consume_value(in).c_str(), 1);
        else
            unsetenv(names.variable);
    }
    // The program name may look like an option too; it is never read.
    std::vector<std::string> texts = {in.ConsumeBool() ? "prog" : consume_argument(in)};
    std::size_t const count = in.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(consume_argument(in));

    // The vector ends with its null pointer and a guard that init must not touch.
    std::vector<char*> argv;
    // The pointers lead into the strings of texts, which must not grow or change from here on. For
    // an empty string t[0] is its terminator, so the pointer is still valid.
    for (std::string& t : texts)
        argv.push_back(&t[0]);
    argv.push_back(nullptr);
    char guard = 0;
    argv.push_back(&guard);
    int argc = static_cast<int>(texts.size());
    char* const program = argv[0];

    // Has to run before init, which rewrites argc and argv.
    expectation const e = expect(argc, argv.data());
    bool threw = false;
    try {
        rc::init(&argc, argv.data());
    } catch (orvel::unit_test::setup_error const&) {
        threw = true;
    }
    FUZZ_CHECK(threw == (e.read != parameter_count), "random: " + orvel_fuzz::visible(e.values[p_random]));
    // Checked after a throw as well: the options consumed up to and including the seed must be
    // gone and the count must be right even then.
    check_arguments(argc, argv.data(), program, e);
    FUZZ_CHECK(argv.back() == &guard, "");
    check_values(e);
    return 0;
}
