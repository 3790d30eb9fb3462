// The file that defines ORVEL_TEST_DECOMPOSE: its own ORVEL_CHECK shows values, the helper's
// ORVEL_EXPECT is the one of every file.
#define ORVEL_TEST_DECOMPOSE
#include "../values_helper.hpp"

void from_the_decomposed_file() {
    check_row(3, 4);
    ORVEL_CHECK(3 == 4);
}
