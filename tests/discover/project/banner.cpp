// Registered cases in a program whose global object prints a banner on the standard output when
// the program starts, before anything of the library.
#include <orvel/test.hpp>

#include <cstdio>

namespace {

struct banner {
    banner() {
        std::puts("banner: the storage layer, test build");
        std::puts("usage hint: set STORAGE_DIR");
        std::fflush(stdout);
    }
} const s_banner;

} // namespace

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_CASE(opens) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(closes) { ORVEL_CHECK(true); }
ORVEL_TEST_SUITE_END()
