// The start-up program with one self-registered case, the baseline of the 10,000-case program.
#include "startup.hpp"

#include <orvel/test.hpp>

ORVEL_TEST_CASE(only_case) { bench::first_case_reached(); }
