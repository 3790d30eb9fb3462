// Prints the argument count and vector that test_main receives, to show which options the
// library consumed and that the vector is still terminated by a null pointer, and the two
// parameters that only test programs read.
#include <orvel/test.hpp>

#include <iostream>

int test_main(int argc, char** argv) {
    std::cout << "argc=" << argc << '\n';
    for (int i = 0; i < argc; ++i)
        std::cout << "argv[" << i << "]=\"" << argv[i] << "\"\n";
    std::cout << "argv[argc] is " << (argv[argc] == nullptr ? "null" : "not null") << '\n';

    namespace rtc = orvel::unit_test::runtime_config;
    std::cout << "test_to_run=\"" << rtc::test_to_run() << "\" save_pattern=" << rtc::save_pattern() << '\n';
    return 0;
}
