// Compiled as C++14: the library's headers stop with one message saying that C++17 is required.
#include <orvel/test.hpp>

int test_main(int, char**) { return 0; }
