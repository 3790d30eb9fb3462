// Ten test cases in nested suites, for running in shards: Bazel gives each process its shard, and
// the program runs only its share of the cases.
#include <orvel/test.hpp>

#include <string>
#include <vector>

// Splits text at a separator character and checks the number and content of the resulting parts.
// Suites are nested by pairing begin and end macros: separators lies inside splitting, joining
// stands beside it, and the last two cases belong to no suite. Each case calls split for itself
// and shares no state, so none relies on another having run in the same process.
ORVEL_TEST_PROGRAM("Bazel example");

namespace {

std::vector<std::string> split(std::string const& text, char separator) {
    // Starting with one empty part makes n separators yield n + 1 parts: ",," grows it from 1 to
    // 3.
    std::vector<std::string> parts(1);
    for (char const c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

ORVEL_TEST_SUITE(splitting)

ORVEL_TEST_CASE(empty_text) { ORVEL_CHECK_EQUAL(split("", ',').size(), 1u); }
ORVEL_TEST_CASE(one_part) { ORVEL_CHECK_EQUAL(split("a", ',').size(), 1u); }
ORVEL_TEST_CASE(two_parts) { ORVEL_CHECK_EQUAL(split("a,b", ',').size(), 2u); }
ORVEL_TEST_CASE(empty_parts) { ORVEL_CHECK_EQUAL(split(",,", ',').size(), 3u); }

ORVEL_TEST_SUITE(separators)
ORVEL_TEST_CASE(blank) { ORVEL_CHECK_EQUAL(split("a b", ' ').back(), "b"); }
ORVEL_TEST_CASE(tab) { ORVEL_CHECK_EQUAL(split("a\tb", '\t').front(), "a"); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE(joining)
ORVEL_TEST_CASE(round_trip) {
    std::vector<std::string> const parts = split("x,y,z", ',');
    ORVEL_CHECK_EQUAL(parts[0] + "," + parts[1] + "," + parts[2], "x,y,z");
}
ORVEL_TEST_CASE(single_part) { ORVEL_CHECK_EQUAL(split("x", ',')[0], "x"); }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(long_text, orvel::unit_test::timeout(10)) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "part,";
    ORVEL_CHECK_EQUAL(split(text, ',').size(), 1001u);
}
ORVEL_TEST_CASE(no_separator) { ORVEL_CHECK_EQUAL(split("abc", ',').size(), 1u); }
