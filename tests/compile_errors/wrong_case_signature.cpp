// Registers a body that takes an argument: the error names this file's line and the signature a
// body must have.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

void body_with_argument(int) {}

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    auto* const master = new orvel::unit_test::test_suite("master");
    master->add(new orvel::unit_test::test_case("body", body_with_argument));
    return master;
}
