/*
 * Checks how a viewed character range becomes an unsigned int: the whole view has to be one
 * decimal number that fits the type, without blanks or a sign. The accepted table goes up to
 * 4294967295 and the rejected one holds 4294967296, so together they fix the upper limit.
 */
#include <orvel/test/lexical_cast.hpp>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

using orvel::bad_lexical_cast;
using orvel::lexical_cast;
using orvel::unit_test::const_string;

struct accepted_case {
    char const* text;
    unsigned int value;
};

TEST(LexicalCast, ReadsWholeUnsignedNumbers) {
    accepted_case const cases[] = {
        {"12", 12u}, {"0", 0u}, {"007", 7u}, {"4294967295", 4294967295u}, {"1", 1u},
    };
    for (accepted_case const& c : cases)
        EXPECT_EQ(lexical_cast<unsigned int>(const_string(c.text)), c.value) << '"' << c.text << '"';
}

TEST(LexicalCast, ReadsOnlyTheViewedCharacters) {
    // The view covers three of the six digits, so a cast that ran on to the terminating zero would
    // give 123456.
    char const text[] = "123456";
    EXPECT_EQ(lexical_cast<unsigned int>(const_string(text, 3)), 123u);
}

TEST(LexicalCast, RejectsEverythingThatIsNotExactlyOneNumber) {
    char const* const rejected[] = {
        "",    " 12",        "12 ",         "12x", "x12", "\t12", "12\n",
        "1 2", "4294967296", "99999999999", "+",   "-",   "abc",  "1.5",
    };
    for (char const* text : rejected)
        EXPECT_THROW(lexical_cast<unsigned int>(const_string(text)), bad_lexical_cast) << '"' << text << '"';
}

TEST(LexicalCast, FailureNamesSourceAndTargetTypes) {
    try {
        lexical_cast<unsigned int>(const_string("12x"));
        FAIL() << "no exception";
    } catch (bad_lexical_cast const& ex) {
        EXPECT_STREQ(ex.what(), "bad lexical cast: source type value could not be interpreted as target");
        EXPECT_EQ(ex.source_type(), typeid(const_string));
        EXPECT_EQ(ex.target_type(), typeid(unsigned int));
    }
}

TEST(LexicalCast, FailureIsABadCast) {
    // This holds as long as bad_lexical_cast derives from std::bad_cast.
    EXPECT_THROW(lexical_cast<unsigned int>(const_string("")), std::bad_cast);
}

} // namespace
