// A program with a tree hook of its own and self-registered cases: the cases join the hook's
// master suite after its members.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

namespace {
void built_by_hand() { ORVEL_CHECK(true); }
} // namespace

ORVEL_TEST_CASE(registered) { ORVEL_CHECK(true); }

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Hand made");
    master->add(new test_case("built_by_hand", built_by_hand));
    return master;
}
