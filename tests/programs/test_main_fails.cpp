// One failing check, then test_main returns 1: the adapter's own check fails as well.
#include <orvel/test.hpp>

namespace {

int answer() { return 41; }

} // namespace

int test_main(int, char**) {
    ORVEL_CHECK(answer() == 42);
    return 1;
}
