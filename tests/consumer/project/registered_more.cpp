/*
 * Checks count_words against a table of texts paired with their expected counts; in " a b " the
 * outer blanks must not add words.
 */
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>

#include "words.hpp"

#include <cstddef>
#include <string>
#include <utility>

ORVEL_TEST_SUITE(words)

using text_and_count = std::pair<char const*, std::size_t>;

ORVEL_TEST_CASE_DATA(counts_each, sample,
                     {text_and_count("", 0), text_and_count("one", 1), text_and_count(" a b ", 2)}) {
    ORVEL_CHECK_EQUAL(count_words(sample.first), sample.second);
}

ORVEL_TEST_SUITE_END()
