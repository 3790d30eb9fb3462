// Cases that wait without using the processor: their wall-clock time is the wait, their processor
// time close to nothing.
#include <orvel/test.hpp>

#include <chrono>
#include <thread>

namespace {

void wait_for(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace

ORVEL_TEST_SUITE(waits)

ORVEL_TEST_CASE(short_wait) { wait_for(100); }
ORVEL_TEST_CASE(long_wait) { wait_for(300); }
ORVEL_TEST_CASE(no_wait) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(middle_wait) { wait_for(200); }

ORVEL_TEST_SUITE_END()
