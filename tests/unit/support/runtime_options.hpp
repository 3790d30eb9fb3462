// Sets the framework's run-time parameters as a command line of the given options would.
#ifndef ORVEL_TEST_TESTS_SUPPORT_RUNTIME_OPTIONS_HPP
#define ORVEL_TEST_TESTS_SUPPORT_RUNTIME_OPTIONS_HPP

#include <orvel/test/unit_test_parameters.hpp>

#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

inline void init_parameters(std::initializer_list<char const*> options) {
    std::vector<std::string> arguments = {"test_program"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    orvel::unit_test::runtime_config::init(&argc, argv.data());
}

} // namespace test_support

#endif
