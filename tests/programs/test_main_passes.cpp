// One passing check, then test_main returns 0.
#include <orvel/test.hpp>

namespace {

int answer() { return 42; }

} // namespace

int test_main(int, char**) {
    ORVEL_CHECK(answer() == 42);
    return 0;
}
