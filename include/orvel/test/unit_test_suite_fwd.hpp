#ifndef ORVEL_TEST_UNIT_TEST_SUITE_FWD_HPP
#define ORVEL_TEST_UNIT_TEST_SUITE_FWD_HPP

namespace orvel {
namespace unit_test {

// Suites are numbered from 1, test cases from 0x10000: a bit of 0xFFFF0000 marks a test case.
using unit_id = unsigned long;
constexpr unit_id invalid_unit_id = static_cast<unit_id>(-1);
constexpr unsigned long unit_id_case_mask = 0xFFFF0000ul;

inline bool is_test_case_id(unit_id id) { return (id & unit_id_case_mask) != 0; }

enum test_unit_type { unit_type_case = 0x01, unit_type_suite = 0x10, unit_type_any = 0x11 };

// Declared only: a program that builds a tree includes <orvel/test/unit_test_suite.hpp>. The
// compiler quotes a declaration's line when a type is used incomplete, hence the notes here.
class test_unit;  // complete type: #include <orvel/test/unit_test_suite.hpp>
class test_case;  // complete type: #include <orvel/test/unit_test_suite.hpp>
class test_suite; // complete type: #include <orvel/test/unit_test_suite.hpp>
class test_unit_generator;
class test_tree_visitor;
class test_case_counter;

} // namespace unit_test
} // namespace orvel

#endif
