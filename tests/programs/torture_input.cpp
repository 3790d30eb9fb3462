// A test_main that shows what the library made of hostile settings: the value of every parameter
// and the arguments left for the program, with bytes that do not print written as \xHH.
//
// With "pattern" as its first argument it checks its further arguments instead, each followed by
// a newline, one check per argument, against the pattern file named by the second argument (or
// records them there when --save_pattern=yes, and prints what the file then holds). A file name
// that starts with "tmp:" names a file in the driver's scratch directory.
#include <orvel/test.hpp>
#include <orvel/test/output_test_stream.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

namespace rtc = orvel::unit_test::runtime_config;

std::string visible(char const* first, char const* last) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (char const* p = first; p != last; ++p) {
        auto const c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += *p;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

std::string visible(char const* text) { return visible(text, text + std::strlen(text)); }

void print_parameters() {
    orvel::unit_test::const_string const tests = rtc::test_to_run();
    std::cout << "log_level=" << rtc::log_level() << " report_level=" << rtc::report_level()
              << " log_format=" << rtc::log_format() << " report_format=" << rtc::report_format() << '\n'
              << "no_result_code=" << rtc::no_result_code() << " save_pattern=" << rtc::save_pattern()
              << " build_info=" << rtc::show_build_info() << " show_progress=" << rtc::show_progress()
              << " catch_sys_errors=" << rtc::catch_sys_errors() << '\n'
              << "detect_memory_leak=" << rtc::detect_memory_leak() << " random_seed=" << rtc::random_seed()
              << '\n'
              << "test_to_run=\"" << visible(tests.begin(), tests.end()) << "\" (" << tests.size()
              << " characters)\n";
}

void print_arguments(int argc, char** argv) {
    std::cout << "argc=" << argc << '\n';
    for (int i = 1; i < argc; ++i) {
        std::size_t const length = std::strlen(argv[i]);
        if (length > 64)
            std::cout << "argv[" << i << "]: " << length << " characters\n";
        else
            std::cout << "argv[" << i << "]=\"" << visible(argv[i]) << "\"\n";
    }
    std::cout << "argv[argc] is " << (argv[argc] == nullptr ? "null" : "not null") << '\n';
}

std::string pattern_path(char const* name) {
    if (std::strncmp(name, "tmp:", 4) != 0)
        return name;
    char const* const dir = std::getenv("ORVEL_GOLDEN_TMP");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + (name + 4);
}

void check_against_pattern(int argc, char** argv) {
    std::string const path = pattern_path(argv[2]);
    bool const saving = rtc::save_pattern();
    {
        orvel::test_tools::output_test_stream output(path, !saving);
        for (int i = 3; i < argc; ++i) {
            output << argv[i] << '\n';
            ORVEL_CHECK(output.match_pattern());
        }
    }
    if (saving) {
        std::ifstream saved(path, std::ios::binary);
        std::string const content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        std::cout << "saved: \"" << visible(content.data(), content.data() + content.size()) << "\"\n";
    }
}

} // namespace

int test_main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "pattern") == 0) {
        check_against_pattern(argc, argv);
        return 0;
    }
    print_parameters();
    print_arguments(argc, argv);
    return 0;
}
