// An inline helper with a decomposed check, included by a file that defines ORVEL_TEST_DECOMPOSE
// and by one that does not: ORVEL_EXPECT means the same in both, so the program prints the same
// whichever copy of the helper the linker keeps.
#ifndef ORVEL_TEST_TESTS_PROGRAMS_VALUES_HELPER_HPP
#define ORVEL_TEST_TESTS_PROGRAMS_VALUES_HELPER_HPP

#include <orvel/test.hpp>

inline void check_row(int row, int expected) { ORVEL_EXPECT(row == expected); }

void from_the_decomposed_file();

#endif
