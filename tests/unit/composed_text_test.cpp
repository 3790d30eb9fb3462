// Text composed in memory, checked against the same pieces written into a string.

#include <orvel/test/detail/composed_text.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using orvel::unit_test::const_string;
using orvel::unit_test::ut_detail::composed_text;

std::string text_of(composed_text const& text) {
    const_string const t = text.text();
    return std::string(t.begin(), t.end());
}

// Appends piece number i by one of the ways of composing, and the same to expected.
void add_piece(composed_text& text, std::ostream& out, std::string& expected, int i) {
    std::string const piece = "piece " + std::to_string(i) + (i % 7 == 0 ? std::string(300, 'x') : "");
    switch (i % 5) {
    case 0:
        text.append(const_string(piece.data(), piece.size()));
        expected += piece;
        break;
    case 1:
        text.append(static_cast<std::size_t>(i % 40), '.');
        expected.append(static_cast<std::size_t>(i % 40), '.');
        break;
    case 2:
        text.append('c');
        expected += 'c';
        break;
    case 3:
        out << piece;
        expected += piece;
        break;
    default:
        out.put('p');
        out << i;
        expected += 'p' + std::to_string(i);
        break;
    }
}

TEST(composed_text, keeps_every_piece_in_order_while_its_storage_grows) {
    composed_text text;
    EXPECT_TRUE(text.text().is_empty());
    std::string expected;
    std::ostream& out = text.compose_as_new();
    for (int i = 0; i < 400; ++i) {
        add_piece(text, out, expected, i);
        ASSERT_EQ(text_of(text), expected) << "after piece " << i;
    }
    // Emptied, it composes a new text from its start in the storage it has.
    text.clear();
    EXPECT_TRUE(text.text().is_empty());
    text.append(const_string(""));
    text.append(0, '.');
    EXPECT_TRUE(text.text().is_empty());
    expected.clear();
    for (int i = 0; i < 20; ++i)
        add_piece(text, out, expected, i);
    EXPECT_EQ(text_of(text), expected);
}

// A printer handed a stream finds the composed text behind it only when the stream is the text's
// own: not another stream, nor one that writes into the text's buffer.
TEST(composed_text, is_found_from_its_own_stream_alone) {
    composed_text text;
    std::ostream& own = text.compose_as_new();
    std::ostream sharing(own.rdbuf());
    std::ostream unbuffered(nullptr);
    composed_text other;
    EXPECT_TRUE(composed_text::of(own) == &text);
    EXPECT_TRUE(composed_text::of(other.stream()) == &other);
    EXPECT_TRUE(composed_text::of(sharing) == nullptr);
    EXPECT_TRUE(composed_text::of(unbuffered) == nullptr);
    std::ostringstream string_stream;
    EXPECT_TRUE(composed_text::of(string_stream) == nullptr);
}

} // namespace
