// The test tree of a whole-program test of the assertion macros: one suite of named cases.
#ifndef ORVEL_TEST_TESTS_PROGRAMS_TOOLS_PROGRAM_HPP
#define ORVEL_TEST_TESTS_PROGRAMS_TOOLS_PROGRAM_HPP

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <initializer_list>

namespace tools_program {

struct named_case {
    char const* name;
    void (*body)();
};

inline orvel::unit_test::test_suite* make_suite(char const* name, std::initializer_list<named_case> cases) {
    using namespace orvel::unit_test;
    test_suite* const suite = new test_suite(name);
    for (named_case const& c : cases)
        suite->add(new test_case(c.name, c.body));
    return suite;
}

} // namespace tools_program

#endif
