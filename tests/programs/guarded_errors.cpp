// A test program whose cases go wrong in every way the monitor catches: each comes back as an
// error of its case, and the memory access violation stops the rest of the run.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdlib>
#include <stdexcept>

namespace {

int volatile s_zero = 0;

void passes() {}
void throws() { throw std::runtime_error("boom"); }
void aborts() { std::abort(); }
// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("integer-divide-by-zero"))) void divides_by_zero() { s_zero = 7 / s_zero; }

void loops() {
    long volatile spins = 0;
    for (long i = 0; i < 20000000000L; ++i)
        spins = spins + 1;
}

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void writes_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

void never_runs() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Guarded");
    master->add(new test_case("passes", passes));
    master->add(new test_case("throws", throws));
    master->add(new test_case("aborts", aborts));
    master->add(new test_case("divides_by_zero", divides_by_zero));
    master->add(new test_case("loops", loops), 0, 1);
    master->add(new test_case("writes_through_null", writes_through_null));
    master->add(new test_case("never_runs", never_runs));
    return master;
}
