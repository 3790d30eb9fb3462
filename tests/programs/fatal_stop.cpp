// A fatal error in the second of three test cases stops the run; the third never starts.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <csignal>

namespace {

void first() {}
void second() { std::raise(SIGSEGV); }
void third() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Fatal");
    test_suite* const inner = new test_suite("inner");
    inner->add(new test_case("first", first));
    inner->add(new test_case("second", second));
    inner->add(new test_case("third", third));
    master->add(inner);
    master->add(new test_case("outside", third));
    return master;
}
