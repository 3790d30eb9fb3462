// Builds a tree with only the light header: the compiler's note on the incomplete type names the
// header that defines it.
#include <orvel/test.hpp>

void body() {}

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    auto* const master = new orvel::unit_test::test_suite("master");
    master->add(new orvel::unit_test::test_case("body", body));
    return master;
}
