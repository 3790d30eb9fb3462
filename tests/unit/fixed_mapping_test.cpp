/*
 * Checks lookups in tables built once from key and value pairs: a key that is present gives its
 * value, and one that is not gives the default passed as the first constructor argument. The
 * tables differ in key type and ordering, and the last test tries the case-blind ordering on its
 * own.
 */
#include <orvel/test/fixed_mapping.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using orvel::unit_test::case_ins_less;
using orvel::unit_test::const_string;
using orvel::unit_test::fixed_mapping;

using text_table = fixed_mapping<const_string, int, case_ins_less<char const>>;

text_table make_format_table() {
    // Deliberately not in key order: construction sorts.
    return text_table(-1, {{"XML", 1}, {"HRF", 0}, {"CLF", 2}, {"detailed", 7}, {"no", 3}});
}

struct lookup_case {
    char const* key;
    int value;
};

TEST(FixedMapping, CaseBlindTableFindsKeysInAnyLetterCase) {
    text_table const table = make_format_table();
    // The misses lie close to real keys: XM and detaile are one character short, XMLX is one too
    // long, and XMZ differs from XML only in its last letter.
    lookup_case const cases[] = {
        {"XML", 1}, {"xml", 1},   {"XmL", 1}, {"HRF", 0},  {"clf", 2},  {"DETAILED", 7}, {"No", 3},
        {"XM", -1}, {"XMLX", -1}, {"", -1},   {"yes", -1}, {"XMZ", -1}, {"detaile", -1},
    };
    for (lookup_case const& c : cases)
        EXPECT_EQ(table[c.key], c.value) << '"' << c.key << '"';
}

TEST(FixedMapping, PlainOrderingKeepsLetterCaseApart) {
    fixed_mapping<const_string, const_string> const table("", {{"ORVEL_TEST_LOG_LEVEL", "--log_level"},
                                                               {"ORVEL_TESTS_TO_RUN", "--run_test"},
                                                               {"ORVEL_TEST_RANDOM", "--random"}});
    EXPECT_EQ(table["ORVEL_TEST_RANDOM"], const_string("--random"));
    EXPECT_EQ(table["ORVEL_TESTS_TO_RUN"], const_string("--run_test"));
    EXPECT_EQ(table["ORVEL_TEST_LOG_LEVEL"], const_string("--log_level"));
    // With the default ordering another letter case makes another key, so this lookup misses.
    EXPECT_EQ(table["orvel_test_random"], const_string(""));
    EXPECT_EQ(table[""], const_string(""));
}

TEST(FixedMapping, CharacterKeysWithNullDefault) {
    fixed_mapping<char, char const*> const table(nullptr,
                                                 {{'>', "gt"}, {'&', "amp"}, {'<', "lt"}, {'"', "quot"}});
    EXPECT_STREQ(table['<'], "lt");
    EXPECT_STREQ(table['&'], "amp");
    EXPECT_STREQ(table['"'], "quot");
    EXPECT_STREQ(table['>'], "gt");
    EXPECT_EQ(table['a'], nullptr);
    EXPECT_EQ(table['\0'], nullptr);
}

TEST(FixedMapping, EmptyTableYieldsDefault) {
    text_table const table(42, {});
    EXPECT_EQ(table["anything"], 42);
    EXPECT_EQ(table[""], 42);
}

struct less_case {
    char const* x;
    char const* y;
    bool less;
};

TEST(CaseInsLess, OrdersByLengthThenUpperCasedCharacters) {
    // Length decides first: "no" is less than "all" because 2 < 3, although n comes after a. At
    // equal length the upper-cased characters decide: "a_" is not less than "aa", since '_' (95)
    // follows 'A' (65), though it would precede 'a' (97).
    less_case const cases[] = {
        {"no", "all", true},  {"all", "no", false},  {"all", "ALL", false}, {"ALL", "all", false},
        {"abc", "ABD", true}, {"ABD", "abc", false}, {"", "", false},       {"", "a", true},
        {"a_", "aa", false},  {"aa", "a_", true},
    };
    case_ins_less<char const> const less;
    for (less_case const& c : cases)
        EXPECT_EQ(less(c.x, c.y), c.less) << '"' << c.x << "\" < \"" << c.y << '"';
}

} // namespace
