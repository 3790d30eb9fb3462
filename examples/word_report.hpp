// A word frequency report: the code under test of the pattern file example.
#ifndef ORVEL_TEST_EXAMPLES_WORD_REPORT_HPP
#define ORVEL_TEST_EXAMPLES_WORD_REPORT_HPP

#include "string_utils.hpp"

#include <algorithm>
#include <map>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace word_report {

// One line "COUNT WORD" per distinct word of the text, the most frequent first and words of
// equal count in alphabetical order, then a line with the number of words.
inline void write(std::ostream& out, std::string_view text) {
    std::map<std::string, int> counts;
    int total = 0;
    for (std::string const& line : string_utils::split(text, '\n')) {
        for (std::string const& piece : string_utils::split(line, ' ')) {
            std::string const word = string_utils::trim(piece);
            if (!word.empty()) {
                ++counts[word];
                ++total;
            }
        }
    }
    std::vector<std::pair<std::string, int>> ranked(counts.begin(), counts.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](auto const& a, auto const& b) { return a.second > b.second; });
    for (auto const& [word, count] : ranked)
        out << count << ' ' << word << '\n';
    out << "words: " << total << '\n';
}

} // namespace word_report

#endif
