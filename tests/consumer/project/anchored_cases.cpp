// Cases in a static library that a program pulls in through the file's anchor.
#include <orvel/test.hpp>

#include "words.hpp"

ORVEL_TEST_LINK_ANCHOR(anchored_word_cases);

ORVEL_TEST_CASE("counts no words in blanks") { ORVEL_CHECK_EQUAL(count_words("   "), 0u); }
