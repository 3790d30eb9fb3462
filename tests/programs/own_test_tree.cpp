// A test program that builds its own test tree and defines no test_main: the library's test_main
// adapter must not be linked in.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

namespace {

void first_case() {}
void second_case() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Own tree");
    master->add(new test_case("first_case", first_case));
    master->add(new test_case("second_case", second_case));
    return master;
}
