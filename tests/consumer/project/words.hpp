#ifndef ORVEL_CONSUMER_WORDS_HPP
#define ORVEL_CONSUMER_WORDS_HPP

#include <cstddef>
#include <string>

// The code under test: counts the words of a text, separated by blanks.
std::size_t count_words(std::string const& text);

// Checks of count_words kept in their own source file, as a larger test program would.
void check_word_edges();

#endif
