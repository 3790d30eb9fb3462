#ifndef ORVEL_TEST_SETUP_ERROR_HPP
#define ORVEL_TEST_SETUP_ERROR_HPP

#include <stdexcept>

namespace orvel {
namespace unit_test {

// A test tree or a request that cannot be run as it stands (a prerequisite that can never run
// before its dependant, for example). It is thrown before any test runs; main writes its text to
// the standard error stream and exits with 200.
class setup_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace unit_test
} // namespace orvel

#endif
