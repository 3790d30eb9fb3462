// Environment variables cleared for a test: while a cleared_environment lives, the named variables
// are unset, and afterwards each has again the value it had (or is unset again), so that a
// developer's own settings neither change a test's outcome nor are lost by running it.
#ifndef ORVEL_TEST_TESTS_SUPPORT_CLEARED_ENVIRONMENT_HPP
#define ORVEL_TEST_TESTS_SUPPORT_CLEARED_ENVIRONMENT_HPP

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class cleared_environment {
public:
    template <class Names>
    explicit cleared_environment(Names const& names) {
        for (char const* name : names) {
            char const* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    cleared_environment(cleared_environment const&) = delete;
    cleared_environment& operator=(cleared_environment const&) = delete;
    ~cleared_environment() {
        for (auto const& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace test_support

#endif
