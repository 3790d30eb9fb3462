// Checks made by a global object's constructor or destructor, outside any test case. The variable
// CHECK_OUTSIDE names where and which check: constructor or destructor, then pass, fail, warn,
// require or message (for example "destructor fail").
#include <orvel/test.hpp>

#include <cstdlib>
#include <cstring>

namespace {

bool asked(char const* place) {
    char const* const wanted = std::getenv("CHECK_OUTSIDE");
    return wanted && std::strncmp(wanted, place, std::strlen(place)) == 0;
}

void check_as_asked(char const* place) {
    if (!asked(place))
        return;
    char const* const kind = std::getenv("CHECK_OUTSIDE") + std::strlen(place) + 1;
    if (std::strcmp(kind, "pass") == 0)
        ORVEL_CHECK(1 + 1 == 2);
    else if (std::strcmp(kind, "fail") == 0)
        ORVEL_CHECK_EQUAL(1 + 1, 3);
    else if (std::strcmp(kind, "warn") == 0)
        ORVEL_WARN(1 + 1 == 3);
    else if (std::strcmp(kind, "require") == 0)
        ORVEL_REQUIRE(1 + 1 == 3);
    else if (std::strcmp(kind, "message") == 0)
        ORVEL_MESSAGE("outside");
}

struct checking_global {
    checking_global() { check_as_asked("constructor"); }
    ~checking_global() { check_as_asked("destructor"); }
} const the_global;

} // namespace

int test_main(int, char**) {
    ORVEL_CHECK(true);
    return 0;
}
