// ORVEL_TEST_DECOMPOSE defined after the library's first header would change no check.
#include <orvel/test.hpp>
#define ORVEL_TEST_DECOMPOSE
#include <orvel/test/matchers.hpp>

int test_main(int, char**) { return 0; }
