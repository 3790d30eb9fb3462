// A user's test program. Its first argument chooses the outcome: "pass" (the default), "fail"
// (one failed check) or "throw" (an exception leaves test_main).
#include "words.hpp"

#include <orvel/test.hpp>

#include <stdexcept>
#include <string>

int test_main(int argc, char** argv) {
    std::string const mode = argc > 1 ? argv[1] : "pass";
    ORVEL_MESSAGE("mode " << mode);
    ORVEL_CHECK_EQUAL(count_words("one two  three"), 3u);
    check_word_edges();
    ORVEL_CHECKPOINT("before the last check");
    if (mode == "fail")
        ORVEL_CHECK_EQUAL(count_words("two words"), 3u);
    if (mode == "throw")
        throw std::runtime_error("no words left");
    return 0;
}
