// The file without ORVEL_TEST_DECOMPOSE, which builds the test tree (the same in both link orders).
#include "../values_helper.hpp"

#include <orvel/test/unit_test_suite.hpp>

namespace {

void from_the_plain_file() {
    check_row(1, 2);
    ORVEL_CHECK(1 == 2);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Link order");
    master->add(new test_case("from_the_plain_file", from_the_plain_file));
    master->add(new test_case("from_the_decomposed_file", from_the_decomposed_file));
    return master;
}
