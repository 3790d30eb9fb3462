// A registered case that fails the third time it runs, for repeated runs in one process.
#include <orvel/test.hpp>

namespace {

int s_runs = 0;

} // namespace

ORVEL_TEST_CASE(steady) { ORVEL_CHECK(true); }

ORVEL_TEST_CASE(third_run_fails) {
    ++s_runs;
    ORVEL_CHECK(s_runs != 3);
}
