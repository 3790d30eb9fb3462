// A program made only of self-registering cases, in two files: no test_main, no tree hook.
#include <orvel/test.hpp>

#include "words.hpp"

ORVEL_TEST_PROGRAM("Registered words");

ORVEL_TEST_SUITE(words)
ORVEL_TEST_CASE(counts_two) { ORVEL_CHECK_EQUAL(count_words("two words"), 2u); }
ORVEL_TEST_SUITE_END()
