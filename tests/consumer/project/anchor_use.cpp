// The program of the anchored static library: the anchor brings the library's cases in.
#include <orvel/test.hpp>

ORVEL_TEST_USE_LINK_ANCHOR(anchored_word_cases);
