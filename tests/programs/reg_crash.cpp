// Registered cases that end with an error the case did not check for: each is reported at the
// line of its declaration, unless a checkpoint was passed, which then names the place.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <stdexcept>

namespace {
// The write is the fault under test, so the undefined-behaviour sanitizer is told to let it reach
// the processor.
__attribute__((no_sanitize("null"))) void write_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}
} // namespace

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_CASE(throws) { throw std::runtime_error("disk full"); }
ORVEL_TEST_CASE(throws_after_a_checkpoint) {
    ORVEL_CHECKPOINT("opening the file");
    throw std::runtime_error("no such file");
}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE_TEMPLATE(typed, T, int, long) { throw std::logic_error(sizeof(T) > 4 ? "long" : "int"); }

ORVEL_TEST_CASE_DATA(sampled, n, {1, 2}) {
    if (n == 2)
        throw std::out_of_range("two");
}

ORVEL_TEST_CASE(writes_through_null) { write_through_null(); }
ORVEL_TEST_CASE(never_runs) {}
