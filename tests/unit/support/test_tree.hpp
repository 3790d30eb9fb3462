// Builds test trees for in-process runs. Units belong to the framework from their registration on,
// so they are made with new and never deleted here.
#ifndef ORVEL_TEST_TESTS_SUPPORT_TEST_TREE_HPP
#define ORVEL_TEST_TESTS_SUPPORT_TEST_TREE_HPP

#include <orvel/test/unit_test_suite.hpp>

#include <functional>
#include <initializer_list>

namespace test_support {

inline orvel::unit_test::test_case* make_case(
    char const* name, std::function<void()> body = [] {}) {
    using namespace orvel::unit_test;
    return new test_case(name, callback0<ut_detail::unused>(body));
}

inline orvel::unit_test::test_suite* make_suite(char const* name,
                                                std::initializer_list<orvel::unit_test::test_unit*> members) {
    orvel::unit_test::test_suite* const ts = new orvel::unit_test::test_suite(name);
    for (orvel::unit_test::test_unit* member : members)
        ts->add(member, 0, 0);
    return ts;
}

} // namespace test_support

#endif
