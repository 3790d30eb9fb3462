#ifndef ORVEL_TEST_LOG_CHECKPOINT_DATA_HPP
#define ORVEL_TEST_LOG_CHECKPOINT_DATA_HPP

#include <string>

namespace orvel {
namespace unit_test {

// The last checkpoint; an empty message means that there is none.
struct log_checkpoint_data {
    std::string file_name;
    unsigned long line_number = 0;
    std::string message_text;

    void clear() {
        file_name.clear();
        line_number = 0;
        message_text.clear();
    }
};

} // namespace unit_test
} // namespace orvel

#endif
