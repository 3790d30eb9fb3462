/*
 * Times 500 death checks that end in _exit(3), then 500 that abort, printing one average for each.
 */
#include "timing.hpp"

#include <orvel/test.hpp>
#include <orvel/test/death_check.hpp>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

ORVEL_TEST_CASE(death_checks) {
    death_bench::time_checks("exit", [] { ORVEL_CHECK_EXIT(_exit(3), orvel::exited_with(3), ""); });
    death_bench::time_checks("abort", [] { ORVEL_CHECK_DEATH(std::abort(), ""); });
}
