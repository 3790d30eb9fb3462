// A case name that is neither an identifier nor a string literal.
#include <orvel/test.hpp>

ORVEL_TEST_CASE(splits on a comma) {}
