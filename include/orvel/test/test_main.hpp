#ifndef ORVEL_TEST_TEST_MAIN_HPP
#define ORVEL_TEST_TEST_MAIN_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {

// The value test_main returns for success.
constexpr int exit_success = 0;

} // namespace orvel

// Supplied by the test program: the test, called once with the arguments the library left.
int test_main(int argc, char** argv);

// Supplied by the library (a test program may supply its own): the test tree of the run.
orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv);

#endif
