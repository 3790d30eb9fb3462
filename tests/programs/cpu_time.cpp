// One test case that keeps the processor busy for a while: every output that shows times must
// show one above zero for it.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ctime>

namespace {

void busy() {
    std::clock_t const start = std::clock();
    volatile unsigned long spins = 0;
    while (std::clock() - start < CLOCKS_PER_SEC / 50)
        spins = spins + 1;
    ORVEL_CHECK(spins > 0);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    orvel::unit_test::test_suite* const master = new orvel::unit_test::test_suite("CPU time");
    master->add(new orvel::unit_test::test_case("busy", busy));
    return master;
}
