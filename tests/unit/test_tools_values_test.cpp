// Value printing and comparison: the library's printers, the printing of operands by the
// assertion macros, C string comparison, closeness and smallness, and is_defined_impl.

#include "test_tools_support.hpp"

#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace values_test {

// Streamable through the operator beside it in its own namespace, which argument-dependent lookup
// finds. The tests use it as the ordinary user type whose operand text is whatever its operator
// writes.
struct point {
    int x;
    int y;
};

std::ostream& operator<<(std::ostream& os, point const& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// Has no output operator, but is declared unprintable below. Its operand text is therefore a bare
// "<unprintable>", whereas opaque, which has neither, gets its type name in the text.
struct sealed {
    int v;
};

// Templates of types that look like a pair or an empty tuple but are neither.
template <typename A, typename B>
struct two {
    // These members have the names std::pair uses, so a printer that looked only for first and
    // second would take this type for a pair. No get<I> exists for it, and that is what tells them
    // apart.
    A first;
    B second;
};
// With an empty pack this has the form of std::tuple<>, which prints as "()". This one must come
// out as unprintable instead.
template <typename... T>
struct none_of {};

// Neither an output operator nor an unprintable declaration covers this type, so it exercises the
// fallback that puts the type's name in the text.
struct opaque {
    int v;
};

// Unscoped, so it converts to an integer implicitly; plain_one is expected to print as 1.
enum plain_enum { plain_zero, plain_one };
// Does not convert implicitly and has no output operator. The expected text is the number 7, not
// the 0x7 that a plain unsigned char of that value would give.
enum class scoped_enum : unsigned char { a = 7 };
// An enum with an output operator of its own: the operator must win over the underlying number,
// giving "red" and not 0.
enum class named_enum { red };

std::ostream& operator<<(std::ostream& os, named_enum) { return os << "red"; }

} // namespace values_test

// Adds no output operator: has_output_operator stays false for the type, as a static_assert below
// checks. It only settles which text stands in for the value.
ORVEL_TEST_DONT_PRINT_LOG_VALUE(values_test::sealed)

namespace {

using namespace orvel::test_tools;
using namespace orvel::test_tools::tt_detail;
using orvel::unit_test::const_string;

// Returns the text an operand gets in a failure entry. It takes the same two steps as the printing
// of an operand: log_value_of pairs the value with a print function, which is then called on a new
// stream. The operand is used up inside this call, so a temporary passed as the argument is still
// alive while it prints.
template <typename T>
std::string logged(T const& value) {
    std::ostringstream out;
    log_operand const operand = log_value_of(value);
    operand.print(out, operand.value);
    return out.str();
}

// Returns the text a value gets when streamed into a message, the counterpart of logged. The two
// differ on purpose: 'x' gives x here and 'x' in quotes there. The text is copied by pointer and
// length into a std::string before the local message is destroyed.
template <typename T>
std::string streamed(T const& value) {
    message_builder message;
    message << value;
    orvel::unit_test::const_string const text = message.stream().text();
    return std::string(text.begin(), text.size());
}

TEST(print_log_value_test, characters_print_quoted_when_printable_and_as_hex_codes_otherwise) {
    // Zero prints as "0" because the showbase flag adds no prefix to a zero. The last row depends
    // on the platform: where char is signed, 0x80 is -128, which widens to an int with the bits
    // 0xffffff80; where it is unsigned, it stays 0x80.
    struct row {
        char value;
        char const* text;
    } const rows[] = {
        {'a', "'a'"},
        {' ', "' '"},
        {'~', "'~'"},
        {'\t', "0x9"},
        {'\0', "0"},
        {'\x1f', "0x1f"},
        {'\x7f', "0x7f"},
        {static_cast<char>(0x80), std::numeric_limits<char>::is_signed ? "0xffffff80" : "0x80"},
    };
    for (auto const& r : rows) {
        std::ostringstream out;
        print_log_value<char>()(out, r.value);
        // The cast puts the character's code in the failure message, since several of the rows are
        // control characters that would not be readable there.
        EXPECT_EQ(out.str(), r.text) << static_cast<int>(r.value);
    }
}

TEST(print_log_value_test, bytes_print_as_hex_numbers) {
    // Unlike char, an unsigned char gets no quoted form even when it is a printable code: 65 gives
    // 0x41, not 'A'.
    struct row {
        unsigned char value;
        char const* text;
    } const rows[] = {{255, "0xff"}, {65, "0x41"}, {0, "0"}, {1, "0x1"}};
    for (auto const& r : rows) {
        std::ostringstream out;
        print_log_value<unsigned char>()(out, r.value);
        EXPECT_EQ(out.str(), r.text);
    }
}

TEST(print_log_value_test, the_hexadecimal_setting_stays_on_the_stream) {
    std::ostringstream after_char;
    print_log_value<char>()(after_char, '\t');
    // The number is written after the printer has returned, so its base shows what the printer
    // left behind: 255 comes out as 0xff.
    after_char << ' ' << 255;
    EXPECT_EQ(after_char.str(), "0x9 0xff");

    std::ostringstream after_byte;
    print_log_value<unsigned char>()(after_byte, 'A');
    after_byte << ' ' << 16;
    EXPECT_EQ(after_byte.str(), "0x41 0x10");

    // The quoted form does not touch the base flags, so a number that follows stays decimal. Code
    // that prints a character and then a number on one stream sees either behaviour, depending on
    // the character.
    std::ostringstream after_printable;
    print_log_value<char>()(after_printable, 'z');
    after_printable << ' ' << 255;
    EXPECT_EQ(after_printable.str(), "'z' 255");
}

TEST(print_log_value_test, strings_print_their_text_and_null_pointers_a_marker) {
    // Each row gives the same content in narrow and wide form, and both must produce the same
    // narrow text. An empty string prints as nothing, which keeps it distinct from a null pointer
    // with its marker.
    struct row {
        char const* narrow;
        wchar_t const* wide;
        char const* text;
    } const rows[] = {
        {nullptr, nullptr, "null string"},
        {"", L"", ""},
        {"abc def", L"abc def", "abc def"},
    };
    for (auto const& r : rows) {
        std::ostringstream narrow;
        print_log_value<char const*>()(narrow, r.narrow);
        EXPECT_EQ(narrow.str(), r.text);
        std::ostringstream wide;
        print_log_value<wchar_t const*>()(wide, r.wide);
        EXPECT_EQ(wide.str(), r.text);
    }
}

TEST(print_log_value_test, a_wide_character_the_stream_cannot_narrow_becomes_a_question_mark) {
    std::ostringstream out;
    // U+00E9 has no narrow form in the classic locale, which a new stream has unless the global
    // one was changed. The characters around it must survive: one question mark replaces one
    // character.
    print_log_value<wchar_t const*>()(out, L"a\u00e9b");
    EXPECT_EQ(out.str(), "a?b");
}

TEST(operand_printing_test, log_values_are_readable_for_every_kind_of_operand) {
    int const number = 42;
    // A non-const array, which must print as text like a literal and not as an address.
    char text[] = "buffer";
    char const* null_text = nullptr;
    std::string const owned = "owned";
    std::wstring const wide = L"wide";
    EXPECT_EQ(logged(true), "1");
    EXPECT_EQ(logged(-7), "-7");
    EXPECT_EQ(logged(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(logged('x'), "'x'");
    EXPECT_EQ(logged(static_cast<signed char>('\n')), "0xa");
    EXPECT_EQ(logged(static_cast<unsigned char>('A')), "0x41");
    // Wide characters print as their code, not quoted as a char is.
    EXPECT_EQ(logged(L'A'), "65");
    EXPECT_EQ(logged(0.1), "0.1");
    // Floating-point operands are expected in the shortest form that reads back as the same value.
    // Thus 0.1 stays short, while 0.1 + 0.2 needs seventeen digits to be told from 0.3; with the
    // stream's default six digits a failed comparison of the two would show the same text twice.
    EXPECT_EQ(logged(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(logged(1.0f / 3), "0.33333334");
    EXPECT_EQ(logged(2.5f), "2.5");
    EXPECT_EQ(logged(1e300 * 10), "1e+301");
    EXPECT_EQ(logged(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(logged(nullptr), "nullptr");
    EXPECT_EQ(logged("literal"), "literal");
    EXPECT_EQ(logged(text), "buffer");
    EXPECT_EQ(logged(null_text), "null string");
    EXPECT_EQ(logged(owned), "owned");
    EXPECT_EQ(logged(std::string_view("view")), "view");
    EXPECT_EQ(logged(wide), "wide");
    EXPECT_EQ(logged(L"wide literal"), "wide literal");
    EXPECT_EQ(logged(values_test::point{1, 2}), "(1, 2)");
    EXPECT_EQ(logged(values_test::sealed{3}), "<unprintable>");
    EXPECT_EQ(logged(values_test::plain_one), "1");
    EXPECT_EQ(logged(values_test::scoped_enum::a), "7");
    EXPECT_EQ(logged(values_test::named_enum::red), "red");
    std::ostringstream address;
    // The text of an address varies between runs and platforms, so the expected text is made by
    // streaming the same address as a void pointer.
    address << static_cast<void const*>(&number);
    EXPECT_EQ(logged(&number), address.str());
}

// A type without an output operator is refused at compile time, unless declared unprintable.
static_assert(has_output_operator<values_test::point>::value, "found by argument-dependent lookup");
static_assert(!has_output_operator<values_test::sealed>::value, "has no output operator");
// Ranges therefore cannot print through an operator of their own; the texts in braces expected
// below come from the library's handling of them.
static_assert(!has_output_operator<std::vector<int>>::value, "has no output operator");
static_assert(is_string_like<std::string_view, char>::value && !is_string_like<std::vector<int>, char>::value,
              "only views of characters print as text");

TEST(operand_printing_test, ranges_and_standard_types_print_their_contents) {
    // Three elements more than the twenty that are expected to be written out, so the text ends in
    // "... 3 more".
    std::vector<int> long_range(23);
    for (std::size_t i = 0; i < long_range.size(); ++i)
        long_range[i] = static_cast<int>(i);
    // Holds an empty, a short and an overlong range: the limit applies to each inner range by
    // itself, and the outer one, with three elements, is not cut.
    std::vector<std::vector<int>> const nested{{}, {1, 2}, long_range};
    // A string standing alone prints bare, but inside a range, pair, tuple or optional it is
    // quoted and escaped, so that "" and "a b" remain visible as elements. A range of char counts
    // as a string: {'a', 'b'} gives ab. The bytes above 0x7f in the café row pass through
    // unescaped, while 0x7f itself is written as \x7f. The streamed rows keep this structure but
    // print characters and floating-point numbers in the plain stream form.
    struct row {
        std::string text;
        std::string expected;
    } const rows[] = {
        {logged(std::vector<int>{1, 2, 3}), "{1, 2, 3}"},
        {logged(std::vector<int>{}), "{}"},
        {logged(std::vector<char>{'a', 'b'}), "ab"},
        {logged(std::vector<std::string>{"a b", ""}), R"({"a b", ""})"},
        {logged(std::vector<std::string>{"\t\n\r", "\x01\x7f", "\"\\", "caf\xc3\xa9"}),
         R"({"\t\n\r", "\x01\x7f", "\"\\", "café"})"},
        {logged(std::vector<std::wstring>{L"w", L""}), R"({"w", ""})"},
        {logged(std::vector<std::vector<char>>{{'a'}, {}}), R"({"a", ""})"},
        {logged(std::vector<bool>{true, false}), "{1, 0}"},
        {logged(std::vector<values_test::sealed>{{1}}), "{<unprintable>}"},
        {logged(long_range),
         "{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, ... 3 more}"},
        {logged(nested),
         "{{}, {1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, ... 3 more}}"},
        {logged(std::map<std::string, int>{{"b", 2}, {"a", 1}}), R"({("a", 1), ("b", 2)})"},
        {logged(std::array<unsigned char, 2>{{65, 0}}), "{0x41, 0}"},
        {logged(std::vector<char const*>{"x", nullptr}), R"({"x", null string})"},
        {logged(std::vector<wchar_t const*>{L"x", nullptr}), R"({"x", null string})"},
        {logged(std::make_pair('\t', 10)), "(0x9, 10)"},
        {logged(std::make_tuple(1, std::string("two"), 3.5)), R"((1, "two", 3.5))"},
        {logged(std::optional<std::string_view>(" ")), R"(" ")"},
        {logged(std::string(" \t")), " \t"},
        {logged(std::tuple<>()), "()"},
        {logged(std::optional<int>()), "nullopt"},
        {logged(std::optional<std::vector<int>>(std::vector<int>{4})), "{4}"},
        {logged(nullptr), "nullptr"},
        {logged(std::unique_ptr<int>()), logged(static_cast<void const*>(nullptr))},
        {streamed(std::vector<char>{'x'}), "x"},
        {streamed(std::make_pair('c', 1.0 / 3)), "(c, 0.333333)"},
        {streamed(std::make_pair(std::string(""), 1)), R"(("", 1))"},
    };
    for (row const& r : rows)
        EXPECT_EQ(r.text, r.expected);
    auto const owned = std::make_unique<int>(5);
    // An owning pointer prints the address it holds, not the 5 it points to.
    EXPECT_EQ(logged(owned), logged(static_cast<void const*>(owned.get())));
}

// Pairs and tuples are told by their shape: elements that get<I> gives, not the index of a variant.
TEST(operand_printing_test, pairs_and_tuples_print_their_elements_and_look_alikes_do_not) {
    // Referred to by the tuple<int&> row, which must print the value behind the reference.
    int counter = 7;
    std::variant<int, std::string> const alternative(std::string("b"));
    struct row {
        std::string text;
        std::string expected;
    } const rows[] = {
        {logged(std::tuple<int&>(counter)), "(7)"},
        {logged(std::pair<int const, std::tuple<char const*, bool>>(1, {"x", true})), R"((1, ("x", 1)))"},
        {logged(std::vector<std::pair<int, int>>{{1, 2}}), "{(1, 2)}"},
        {logged(values_test::two<int, int>{1, 2}), "<unprintable values_test::two<int, int>>"},
        {logged(values_test::none_of<>()), "<unprintable values_test::none_of<>>"},
    };
    for (row const& r : rows)
        EXPECT_EQ(r.text, r.expected);
    // Just the beginning is compared, because the full name of std::string inside the type name is
    // spelled differently by different standard libraries. rfind with position 0 matches only at
    // the start.
    EXPECT_EQ(logged(alternative).rfind("<unprintable std::variant<", 0), 0u) << logged(alternative);
}

TEST(operand_printing_test, a_type_without_an_output_operator_prints_its_name) {
    EXPECT_EQ(logged(values_test::opaque{1}), "<unprintable values_test::opaque>");
    // The fallback applies to each element, so the range keeps its braces and separators.
    EXPECT_EQ(logged(std::vector<values_test::opaque>{{1}, {2}}),
              "{<unprintable values_test::opaque>, <unprintable values_test::opaque>}");
    EXPECT_EQ(streamed(values_test::opaque{1}), "<unprintable values_test::opaque>");
}

TEST(operand_printing_test, streamed_message_values_print_as_the_output_operator_prints_them) {
    // Message values follow the ordinary stream rules: no quotes, no hexadecimal bytes and six
    // significant digits. The same values passed to logged give 'x', 0x41 and a longer fraction.
    EXPECT_EQ(streamed('x'), "x");
    EXPECT_EQ(streamed(static_cast<unsigned char>('A')), "A");
    EXPECT_EQ(streamed(1.0 / 3), "0.333333");
    EXPECT_EQ(streamed(true), "1");
    EXPECT_EQ(streamed(values_test::point{3, 4}), "(3, 4)");

    message_builder message;
    // Manipulators must work in a message and last: 255 is written first in decimal, then as ff
    // after std::hex. The null pointer at the end is a case a standard stream must not be given,
    // so the message has to catch it and write its marker.
    message << "x is " << 255 << std::hex << ' ' << 255 << std::endl << static_cast<char const*>(nullptr);
    EXPECT_EQ(message.stream().text(), orvel::unit_test::const_string("x is 255 ff\nnull string"));
}

// Groups digits by threes with a comma.
struct grouping_by_threes : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The character has the value 3, a group size, and is not the digit '3'. The last size given
    // repeats, so 1234567 becomes 1,234,567.
    std::string do_grouping() const override { return "\3"; }
};

// Integers are printed without the stream's number formatting when that would change nothing;
// whatever the stream's settings, the text is the one the stream's own output operator gives.
TEST(operand_printing_test, integers_print_as_the_stream_prints_them_whatever_its_settings) {
    using setting = std::function<void(std::ostream&)>;
    // Each entry is applied to a pair of new streams, one for the library and one for the
    // reference. The grouping facet is allocated with new and not deleted here because the locale
    // it is given to takes ownership.
    std::pair<char const*, setting> const settings[] = {
        {"new stream", [](std::ostream&) {}},
        {"hexadecimal with base",
         [](std::ostream& os) { os << std::hex << std::showbase << std::uppercase; }},
        {"octal", [](std::ostream& os) { os << std::oct; }},
        {"no base field", [](std::ostream& os) { os.unsetf(std::ios_base::basefield); }},
        {"plus sign", [](std::ostream& os) { os << std::showpos; }},
        {"field width", [](std::ostream& os) { os << std::setw(12) << std::setfill('*'); }},
        {"left in a field", [](std::ostream& os) { os << std::left << std::setw(12); }},
        {"internal in a field",
         [](std::ostream& os) { os << std::internal << std::setw(12) << std::showpos; }},
        {"words for bool", [](std::ostream& os) { os << std::boolalpha; }},
        {"grouping locale",
         [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new grouping_by_threes)); }},
        {"failed stream", [](std::ostream& os) { os.setstate(std::ios_base::failbit); }},
    };
    // Each operand as the library printed it before: the standard output operator of the widest
    // integer of its signedness (bool as bool).
    using printer = std::function<void(std::ostream&, bool reference)>;
    // Wraps a value of any integer type in one common function type, so that the table below can
    // mix types. The value is captured with its own type, which both log_value_of and the choice
    // of reference branch depend on.
    auto const operand = [](auto value) -> printer {
        return [value](std::ostream& os, bool reference) {
            using V = decltype(value);
            // The flag selects who prints: false for the library's operand printing, true for the
            // standard operator it is measured against.
            if (!reference) {
                log_operand const o = log_value_of(value);
                o.print(os, o.value);
            } else if constexpr (std::is_same_v<V, bool>) {
                // Kept apart from the integers because boolalpha acts on bool alone; widened to a
                // number, true would print as 1 under that setting as well.
                os << value;
            } else if constexpr (std::is_signed_v<V>) {
                // Widening shows in hexadecimal and octal: the short -32768 prints as
                // ffffffffffff8000 through a 64-bit long long, but as 8000 through the stream's
                // own operator for short.
                os << static_cast<long long>(value);
            } else {
                // Also takes char32_t, so U+1F600 is expected as the number 128512 in decimal and
                // not as a character.
                os << static_cast<unsigned long long>(value);
            }
        };
    };
    // The values sit at the edges where hand-written digit conversion tends to break: zero, the
    // largest values, and the smallest long, whose magnitude does not fit in a long.
    std::pair<char const*, printer> const values[] = {
        {"zero", operand(0)},
        {"int", operand(-1234567)},
        {"short", operand(static_cast<short>(-32768))},
        {"long min", operand(std::numeric_limits<long>::min())},
        {"long long max", operand(std::numeric_limits<long long>::max())},
        {"unsigned max", operand(std::numeric_limits<unsigned long long>::max())},
        {"unsigned short", operand(static_cast<unsigned short>(65535))},
        {"true", operand(true)},
        {"false", operand(false)},
        {"wchar_t", operand(L'A')},
        {"char32_t", operand(U'\U0001F600')},
    };
    for (auto const& s : settings) {
        for (auto const& v : values) {
            SCOPED_TRACE(std::string(s.first) + ", " + v.first);
            // New streams for each combination, since output resets the field width and a failed
            // state would stay.
            std::ostringstream printed;
            std::ostringstream expected;
            s.second(printed);
            s.second(expected);
            v.second(printed, false);
            v.second(expected, true);
            EXPECT_EQ(printed.str(), expected.str());
            // Standard output sets the width back to 0 after use. A printer that skipped this
            // would produce the right text here but pad whatever is written next.
            EXPECT_EQ(printed.width(), expected.width());
            // With failbit set beforehand nothing may be written, and the state must come out the
            // same as the standard operator leaves it.
            EXPECT_EQ(printed.rdstate(), expected.rdstate());
        }
    }
}

// A failure's operand texts come from a stream with the settings of a new one, but in the classic
// locale whatever the global one.
using failure_text_fixture = tools_test::tools_fixture;

TEST_F(failure_text_fixture, operand_texts_of_a_failure_are_classic_whatever_the_global_locale) {
    // Setting the global locale affects the whole process, so the previous one is kept for putting
    // back. Streams made from here on would group digits by default.
    std::locale const previous =
        std::locale::global(std::locale(std::locale::classic(), new grouping_by_threes));
    // The "+ 0" makes the operand's source text differ from its value, so the entry shows which of
    // the two is which.
    run_case([] { ORVEL_CHECK_EQUAL(1234567 + 0, 7654321); });
    // Put back before the second run and before the comparison, so that a mismatch there does not
    // leave the grouping locale to later tests. The second run gives the text under the ordinary
    // locale, and the two entries must be identical.
    std::locale::global(previous);
    run_case([] { ORVEL_CHECK_EQUAL(1234567 + 0, 7654321); });
    EXPECT_EQ(entry_texts(), "check |1234567 + 0| == |7654321| failed| [|1234567| != |7654321|]\n"
                             "check |1234567 + 0| == |7654321| failed| [|1234567| != |7654321|]\n");
}

TEST(comparison_test, conditions_convert_to_bool_also_explicitly) {
    // unique_ptr converts to bool only explicitly, so a condition taken by implicit conversion
    // would not accept it.
    std::unique_ptr<int> const owner = std::make_unique<int>(1);
    std::unique_ptr<int> const empty;
    EXPECT_TRUE(holds(owner));
    EXPECT_FALSE(holds(empty));
    // An optional counts by whether it holds a value, not by the value: one holding 0 is true.
    EXPECT_TRUE(holds(std::optional<int>(0)));
    EXPECT_FALSE(holds(predicate_result(false)));
    EXPECT_TRUE(holds(3));
}

TEST(comparison_test, c_strings_compare_by_content_and_null_pointers_only_with_each_other) {
    // Two separate arrays with equal content have different addresses, so a comparison of pointers
    // would call them unequal and fail the first row.
    char const first[] = "text";
    char const second[] = "text";
    char const empty[] = "";
    wchar_t const wide_first[] = L"text";
    wchar_t const wide_second[] = L"text";
    wchar_t const wide_empty[] = L"";
    // A null pointer differs from an empty string in both orders, which means that null has to be
    // tested before any character is read from either side.
    struct row {
        char const* lhs;
        char const* rhs;
        wchar_t const* wide_lhs;
        wchar_t const* wide_rhs;
        bool equal;
    } const rows[] = {
        {first, second, wide_first, wide_second, true}, {first, empty, wide_first, wide_empty, false},
        {nullptr, empty, nullptr, wide_empty, false},   {empty, nullptr, wide_empty, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, true},
    };
    for (auto const& r : rows) {
        EXPECT_EQ(equal_impl(r.lhs, r.rhs).holds(), r.equal);
        EXPECT_FALSE(equal_impl(r.lhs, r.rhs).has_message());
        EXPECT_EQ(equal_impl(r.wide_lhs, r.wide_rhs).holds(), r.equal);
        // The general comparison must follow the same rule as equal_impl for C strings, and cmp_ne
        // must be its exact negation, including the rows with null pointers.
        EXPECT_EQ(values_equal(r.lhs, r.rhs), r.equal);
        EXPECT_EQ(values_compare<cmp_ne>(r.lhs, r.rhs), !r.equal);
    }
}

TEST(comparison_test, integers_of_mixed_signedness_compare_by_value) {
    // The built-in == would convert -1 to unsigned, giving 4294967295 for a 32-bit int, and call
    // the two equal.
    EXPECT_FALSE(values_equal(-1, 4294967295u));
    EXPECT_FALSE(values_equal(-1L, 18446744073709551615ul));
    EXPECT_TRUE(values_equal(3u, 3L));
    EXPECT_TRUE(values_equal(static_cast<unsigned char>(200), 200));
    // The same conversion would make the built-in -1 < 0u false, so the ordering has to look at
    // the sign before it compares magnitudes.
    EXPECT_TRUE(values_compare<cmp_lt>(-1, 0u));
    EXPECT_FALSE(values_compare<cmp_gt>(-1, 0u));
    EXPECT_TRUE(values_compare<cmp_ge>(0u, -5));
    EXPECT_TRUE(values_compare<cmp_le>(-5, 5u));
    EXPECT_TRUE(values_compare<cmp_ne>(-1, 4294967295u));
    EXPECT_TRUE(values_compare<cmp_lt>(std::string("a"), std::string("b")));
    // Literals are ordered by their characters; comparing the arrays as pointers would depend on
    // where they happen to be stored.
    EXPECT_TRUE(values_compare<cmp_lt>("abc", "abd"));
}

// Zero of a signed type against zero of an unsigned one, through the macros: equal, and neither
// less than the other.
using mixed_sign_fixture = tools_test::tools_fixture;

TEST_F(mixed_sign_fixture, a_signed_zero_equals_an_unsigned_zero_and_is_not_less) {
    // The check's source text serves as the label of the trace. The bodies capture nothing, which
    // is what lets the lambdas convert to plain function pointers.
    struct row {
        char const* check;
        void (*body)();
        bool passes;
    } const rows[] = {
        {"ORVEL_CHECK_EQUAL(0, 0u)", [] { ORVEL_CHECK_EQUAL(0, 0u); }, true},
        {"ORVEL_CHECK_GE(0, 0u)", [] { ORVEL_CHECK_GE(0, 0u); }, true},
        {"ORVEL_CHECK_EQUAL(0, std::size_t(0))", [] { ORVEL_CHECK_EQUAL(0, std::size_t(0)); }, true},
        {"ORVEL_CHECK_LT(0, 0u)", [] { ORVEL_CHECK_LT(0, 0u); }, false},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.check);
        // The observer lives as long as the fixture and is shared by the rows, so its counters are
        // cleared before each run. Each body makes one check, which leaves one counter at 1 and
        // the other at 0.
        observer.passed = 0;
        observer.failed = 0;
        run_case(r.body);
        EXPECT_EQ(observer.passed, r.passes ? 1 : 0);
        EXPECT_EQ(observer.failed, r.passes ? 0 : 1);
    }
}

TEST(comparison_test, closeness_is_relative_to_both_values_and_sound_at_the_edges) {
    long double const inf = std::numeric_limits<long double>::infinity();
    long double const nan = std::numeric_limits<long double>::quiet_NaN();
    // The tolerance is a percentage, and the difference must be within it for both values. For 100
    // and 101 the difference of 1 is 1% of one and about 0.99% of the other, so 0.995 fails in
    // either order. Equal infinities must be accepted even though their difference is NaN. A NaN
    // or negative tolerance accepts none of the unequal pairs here. In the last row the difference
    // of 2e308 is 200% of each value, within 300, but would overflow in a type with the range of
    // double.
    struct row {
        long double left;
        long double right;
        long double tolerance;
        bool close;
    } const rows[] = {
        {100, 101, 1, true},       // 1% of 100 and about 0.99% of 101
        {100, 101, 0.995L, false}, // within it of 101, not of 100
        {101, 100, 0.995L, false}, {1, 1, 0, true},
        {0, 0, 0, true},           {0, -0.0L, 0, true},
        {0, 1e-300L, 50, false},   {inf, inf, 0, true},
        {inf, -inf, 100, false},   {inf, 1e300L, 100, false},
        {nan, nan, 100, false},    {nan, 1, 100, false},
        {1, 1.0001L, nan, false},  {1, 1.0001L, -1, false},
        {-100, -101, 1, true},     {1e308L, -1e308L, 300, true},
    };
    for (auto const& r : rows)
        EXPECT_EQ(is_close(r.left, r.right, r.tolerance), r.close)
            << r.left << " " << r.right << " " << r.tolerance;
}

TEST(comparison_test, smallness_is_the_absolute_value_within_the_tolerance) {
    long double const nan = std::numeric_limits<long double>::quiet_NaN();
    // The limit itself counts as small, and the sign does not matter.
    EXPECT_TRUE(is_small(-0.001L, 0.001L));
    EXPECT_TRUE(is_small(0, 0));
    EXPECT_FALSE(is_small(0.0011L, 0.001L));
    // Comparisons with NaN are false, so the test has to be written as "within the tolerance"; the
    // negated form, "not greater than", would accept NaN.
    EXPECT_FALSE(is_small(nan, 1));
    EXPECT_FALSE(is_small(std::numeric_limits<long double>::infinity(), 1e300L));
}

TEST(is_defined_test, compares_the_expansion_after_its_lead_in_with_the_name) {
    // A symbol that is not defined expands to its own name, so equality after the leading "()"
    // means not defined. The whole rest is compared: neither FOOD, which merely begins with the
    // name, nor FOP matches FOO. Expansions shorter than the lead-in count as having nothing after
    // it, which equals the name only when the name is empty too.
    struct row {
        char const* name;
        char const* expansion;
        bool defined;
    } const rows[] = {
        {"FOO", "()FOO", false}, {"FOO", "()1", true}, {"FOO", "()", true},     {"FOO", "(", true},
        {"", "(", false},        {"", "", false},      {"FOO", "()FOOD", true}, {"FOO", "()FOP", true},
    };
    for (auto const& r : rows)
        EXPECT_EQ(is_defined_impl(r.name, r.expansion), r.defined) << r.name << " " << r.expansion;
}

#define VALUES_TEST_DEFINED_EMPTY
// Its expansion differs from its name, while the macro above expands to nothing at all; both have
// to count as defined.
#define VALUES_TEST_DEFINED_ONE 1

TEST(is_defined_test, the_macro_tells_defined_symbols_from_undefined_ones) {
    EXPECT_TRUE(ORVEL_IS_DEFINED(VALUES_TEST_DEFINED_EMPTY));
    EXPECT_TRUE(ORVEL_IS_DEFINED(VALUES_TEST_DEFINED_ONE));
    // This name has no definition in the file, so the preprocessor leaves it as it stands and the
    // expansion equals the name.
    EXPECT_FALSE(ORVEL_IS_DEFINED(VALUES_TEST_NOT_DEFINED));
}

} // namespace
