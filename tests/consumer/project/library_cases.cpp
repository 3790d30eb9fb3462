// Cases compiled into a library of their own (a static library and an object library): a program
// runs them only when their object file reaches its link.
#include <orvel/test.hpp>

#include "words.hpp"

ORVEL_TEST_SUITE("from a library")
ORVEL_TEST_CASE("counts three words") { ORVEL_CHECK_EQUAL(count_words("a b c"), 3u); }
ORVEL_TEST_SUITE_END()
