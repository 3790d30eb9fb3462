/*
 * Checks how const_string is built, compared, trimmed and streamed. The comparison, trimming and
 * padding tests loop over small tables and name the failing row in the message. For output,
 * std::string is the yardstick: the same text goes through both types with the same settings, and
 * the results and stream states must agree. full_buffer supplies the write failures for the last
 * of these comparisons. The tests share no state, so they can run in any order.
 */
#include <orvel/test/basic_cstring.hpp>

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

namespace {

using orvel::unit_test::const_string;

TEST(BasicCstring, NullPointerGivesEmptyViewAtSharedEmptyText) {
    char const* const none = nullptr;
    const_string const view(none);
    EXPECT_TRUE(view.is_empty());
    EXPECT_EQ(view.size(), 0u);
    EXPECT_EQ(view.begin(), const_string::null_str());
    EXPECT_NE(view.begin(), nullptr);
    EXPECT_EQ(const_string().begin(), const_string::null_str());
    EXPECT_EQ(view, const_string(""));
}

// The array has no terminator, so the size must come from the argument: 4, counting the NUL at
// index 1. The two-pointer form excludes its end, which makes text + 2 to text + 4 "bc", and a
// literal loses its terminator.
TEST(BasicCstring, ViewsEmbeddedNulAndUnterminatedRanges) {
    char const text[] = {'a', '\0', 'b', 'c'};
    const_string const view(text, sizeof text);
    EXPECT_EQ(view.size(), 4u);
    EXPECT_EQ(view.to_string<std::string>(), std::string(text, sizeof text));
    EXPECT_EQ(const_string(text + 2, text + 4), const_string("bc"));
    EXPECT_EQ(const_string("abc").size(), 3u);
}

TEST(BasicCstring, EqualityComparesCharactersNotPointers) {
    std::string const one = "same";
    std::string const two = "same";
    EXPECT_EQ(const_string(one), const_string(two));
    EXPECT_NE(const_string("same"), const_string("sama"));
    EXPECT_NE(const_string("same"), const_string("sam"));
}

struct order_case {
    char const* x;
    char const* y;
    bool less;
};

// Length decides before content: "b" sorts before "ab" and "no" before "all", the opposite of
// dictionary order. Only equal lengths reach the characters, where "B" (66) precedes "a" (97).
// Equal pairs give false both ways, as a strict ordering must.
TEST(BasicCstring, OrdersShorterFirstThenByFirstDifference) {
    order_case const cases[] = {
        {"b", "ab", true}, {"ab", "b", false}, {"ab", "ac", true},  {"ac", "ab", false}, {"ab", "ab", false},
        {"", "a", true},   {"", "", false},    {"no", "all", true}, {"B", "a", true},    {"a", "B", false},
    };
    for (order_case const& c : cases)
        EXPECT_EQ(const_string(c.x) < const_string(c.y), c.less) << '"' << c.x << "\" < \"" << c.y << '"';
}

// As a signed character 0x80 is -128, below 'a' at 97. std::string compares characters as unsigned
// and would order these two the other way round.
TEST(BasicCstring, ComparesCharactersAsSigned) {
    char const high[] = {static_cast<char>(0x80), '\0'};
    EXPECT_TRUE(const_string(high) < const_string("a"));
    EXPECT_FALSE(const_string("a") < const_string(high));
}

struct trim_case {
    char const* text;
    std::size_t n;
    char const* rest;
};

TEST(BasicCstring, TrimLeftDropsCharactersOrGivesEmptyViewAtEnd) {
    trim_case const cases[] = {
        {"abc", 0, "abc"}, {"abc", 1, "bc"}, {"abc", 3, ""}, {"a", 1, ""}, {"a", 2, ""}, {"", 1, ""},
    };
    for (trim_case const& c : cases) {
        const_string const view(c.text);
        const_string const rest = view.trim_left(c.n);
        EXPECT_EQ(rest, const_string(c.rest)) << c.text << " minus " << c.n;
        // Equality looks at characters, so an empty view anywhere would pass the check above. This
        // pins the position too: dropping 2 from "a" stops at the end of the text, not one past
        // it.
        if (rest.is_empty()) {
            EXPECT_EQ(rest.begin(), view.end()) << c.text << " minus " << c.n;
        }
    }
}

struct stream_case {
    char const* text;
    int width;
    char fill;
    bool left;
    char const* written;
};

std::string streamed(stream_case const& c) {
    std::ostringstream out;
    out << std::setw(c.width) << std::setfill(c.fill);
    if (c.left)
        out << std::left;
    out << const_string(c.text);
    return out.str();
}

std::string streamed_as_string(stream_case const& c) {
    std::ostringstream out;
    out << std::setw(c.width) << std::setfill(c.fill);
    if (c.left)
        out << std::left;
    out << std::string(c.text);
    return out.str();
}

// A width of 6 pads "abc" with three fill characters, in front unless left is set; widths 2 and 3
// add nothing and never cut the text. An empty view still fills its whole width.
TEST(BasicCstring, StreamsLikeAStandardString) {
    stream_case const cases[] = {
        {"abc", 0, ' ', false, "abc"}, {"abc", 6, ' ', false, "   abc"}, {"abc", 6, '*', true, "abc***"},
        {"abc", 2, '*', false, "abc"}, {"", 3, '-', false, "---"},       {"", 0, ' ', false, ""},
        {"abc", 3, '*', false, "abc"},
    };
    for (stream_case const& c : cases) {
        EXPECT_EQ(streamed(c), c.written) << '"' << c.text << "\" width " << c.width;
        EXPECT_EQ(streamed(c), streamed_as_string(c)) << '"' << c.text << "\" width " << c.width;
    }
}

TEST(BasicCstring, StreamingResetsWidthAndWritesEmbeddedNul) {
    std::ostringstream out;
    char const text[] = {'x', '\0', 'y'};
    // Width 5 puts two spaces before the three characters and is then spent, so "z" follows
    // unpadded. The expected string needs its explicit length of 6, or it would end at the NUL.
    out << std::setw(5) << const_string(text, sizeof text) << const_string("z");
    EXPECT_EQ(out.str(), std::string("  x\0yz", 6));
    EXPECT_EQ(out.width(), 0);
}

TEST(BasicCstring, StreamingIntoAFailedStreamWritesNothing) {
    std::ostringstream out;
    out.setstate(std::ios_base::failbit);
    out << const_string("abc");
    EXPECT_EQ(out.str(), "");
}

// A stream buffer that takes at most `room` characters and refuses the rest.
class full_buffer : public std::streambuf {
public:
    explicit full_buffer(std::streamsize room) : room_(room) {}

protected:
    // No put area is ever set, so each character written singly arrives here; returning eof is how
    // the refusal reaches the stream.
    int_type overflow(int_type c) override {
        if (room_ == 0)
            return traits_type::eof();
        --room_;
        return traits_type::not_eof(c);
    }
    // A count below n tells the stream that the write fell short.
    std::streamsize xsputn(char const*, std::streamsize n) override {
        std::streamsize const taken = n < room_ ? n : room_;
        room_ -= taken;
        return taken;
    }

private:
    std::streamsize room_;
};

// Each row needs more characters than there is room for, but fails at a different point. With room
// 2 and no width the text is cut; with room 0 and width 6 the padding fails at once; with room 3
// the padding just fits and the text is refused.
TEST(BasicCstring, AFailedWriteSetsTheSameStateAsAStringWrite) {
    struct write_case {
        std::streamsize room;
        std::streamsize width;
    } const cases[] = {{0, 0}, {2, 0}, {0, 6}, {4, 6}, {3, 6}};
    for (write_case const& c : cases) {
        full_buffer view_buffer(c.room);
        std::ostream view_stream(&view_buffer);
        view_stream << std::setw(c.width) << const_string("abc");
        full_buffer string_buffer(c.room);
        std::ostream string_stream(&string_buffer);
        string_stream << std::setw(c.width) << std::string("abc");
        EXPECT_TRUE(view_stream.bad()) << "room " << c.room << " width " << c.width;
        EXPECT_EQ(view_stream.rdstate(), string_stream.rdstate())
            << "room " << c.room << " width " << c.width;
        EXPECT_EQ(view_stream.width(), string_stream.width());
    }
}

} // namespace
