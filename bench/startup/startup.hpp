#ifndef ORVEL_BENCH_STARTUP_HPP
#define ORVEL_BENCH_STARTUP_HPP

// The start-up programs measure the time from the start of the process to its first test case,
// which ends the process at once.

#include <cstdlib>

namespace bench {

[[noreturn]] inline void first_case_reached() { std::_Exit(0); }

} // namespace bench

#endif
