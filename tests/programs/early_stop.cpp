// A program of registered cases whose run a write through a null pointer stops: the cases after it
// never run.
#include <orvel/test.hpp>

namespace {

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void write_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

} // namespace

ORVEL_TEST_SUITE(crash)

ORVEL_TEST_CASE(before) { ORVEL_CHECK(true); }

ORVEL_TEST_CASE(null_write) { write_through_null(); }

ORVEL_TEST_CASE(after) {}

ORVEL_TEST_SUITE(deeper)
ORVEL_TEST_CASE(deep) {}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(outside) {}
