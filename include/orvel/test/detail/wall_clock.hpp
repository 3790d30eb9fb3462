#ifndef ORVEL_TEST_DETAIL_WALL_CLOCK_HPP
#define ORVEL_TEST_DETAIL_WALL_CLOCK_HPP

#include <chrono>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// Microseconds on a clock that only goes forward, for the wall-clock time of test cases: the time
// a person waits, sleeps and blocking calls included (the log's times are processor time).
inline unsigned long wall_clock_microseconds() {
    return static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
