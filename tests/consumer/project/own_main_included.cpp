// Header-only use by a program with its own main: the library's main is left out.
#define ORVEL_TEST_NO_MAIN
#include <orvel/test/included.hpp>
