#ifndef ORVEL_TEST_LOG_LEVEL_HPP
#define ORVEL_TEST_LOG_LEVEL_HPP

namespace orvel {
namespace unit_test {

// Log levels from most to least verbose; an entry is written when its level reaches the threshold.
enum log_level {
    level_invalid = -1,
    level_success = 0,
    level_test_suite = 1,
    level_message = 2,
    level_warning = 3,
    level_error = 4,
    level_cpp_exception = 5,
    level_system_error = 6,
    level_fatal_error = 7,
    level_nothing = 8
};

} // namespace unit_test
} // namespace orvel

#endif
