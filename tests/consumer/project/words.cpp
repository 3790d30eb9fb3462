/*
 * Counts a word at each step from blank to non-blank, so repeated or outer blanks add nothing;
 * only space and tab are blanks.
 */
#include "words.hpp"

#include <orvel/test.hpp>

std::size_t count_words(std::string const& text) {
    std::size_t words = 0;
    bool in_word = false;
    for (char const c : text) {
        bool const blank = c == ' ' || c == '\t';
        if (!blank && !in_word)
            ++words;
        in_word = !blank;
    }
    return words;
}

void check_word_edges() {
    ORVEL_CHECK_EQUAL(count_words(""), 0u);
    ORVEL_CHECK_EQUAL(count_words("  \t "), 0u);
    ORVEL_CHECK_EQUAL(count_words(" one "), 1u);
}
