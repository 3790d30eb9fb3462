// Equality and ordering checks at the three levels, over operands of many types: each passes
// once and fails once, showing how its values are printed.
#include "tools_program.hpp"

#include <ostream>
#include <string>

namespace {

// Feeds pairs of operands to the comparison macros, mostly through short lists of row<T> in which
// the first row passes and the second fails. That order matters at the require level, where a
// failure ends the case, and it is why each ORVEL_REQUIRE macro has a case of its own. The
// user-defined types differ in how they can be printed: money has an output operator, handle is
// exempted from printing by a macro, and colour has neither.
struct money {
    long cents;
    bool operator==(money const& other) const { return cents == other.cents; }
};

// The last two digits are written one by one to keep a leading zero: 1205 gives 12, then 5 / 10 =
// 0, then 5, so "12.05 EUR", while 1250 gives "12.50 EUR".
std::ostream& operator<<(std::ostream& os, money const& m) {
    return os << m.cents / 100 << "." << m.cents % 100 / 10 << m.cents % 10 << " EUR";
}

struct handle {
    int id;
    bool operator==(handle const& other) const { return id == other.id; }
};

enum class colour { red, green };

} // namespace

// Placed between two blocks of the anonymous namespace, so the macro expands at global scope,
// where handle is still visible. It comes after the type is defined and before the first check
// that compares two handles.
ORVEL_TEST_DONT_PRINT_LOG_VALUE(handle)

namespace {

// Both operands share one type. The loops write row<T> out for each element because a braced list
// in a range-based for needs elements of one deducible type.
template <typename T>
struct row {
    T left;
    T right;
};

// Serves as an operand that is itself a macro; it expands to 10 and is compared with 11.
#define TOOLS_EQUALITY_LIMIT 10

void check_equal_values() {
    for (auto const& r : {row<int>{1, 1}, row<int>{1, 2}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    for (auto const& r : {row<std::string>{"abc", "abc"}, row<std::string>{"abc", "abd"}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    // The failing row pairs a letter with a tab, a character that has no visible form of its own.
    for (auto const& r : {row<char>{'a', 'a'}, row<char>{'a', '\t'}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    // 200 lies outside ASCII, while 65 and 66 are the codes of 'A' and 'B', so these rows show
    // whether such a value is printed as a number or as a character.
    for (auto const& r : {row<unsigned char>{200, 200}, row<unsigned char>{65, 66}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so exact equality fails. At a
    // stream's default six digits both sides would read 0.3.
    for (auto const& r : {row<double>{0.5, 0.5}, row<double>{0.1 + 0.2, 0.3}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    for (auto const& r : {row<bool>{true, true}, row<bool>{true, false}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    for (auto const& r : {row<money>{{1250}, {1250}}, row<money>{{1250}, {1205}}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    for (auto const& r : {row<handle>{{1}, {1}}, row<handle>{{1}, {2}}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    for (auto const& r : {row<colour>{colour::red, colour::red}, row<colour>{colour::red, colour::green}})
        ORVEL_CHECK_EQUAL(r.left, r.right);
    ORVEL_CHECK_EQUAL(TOOLS_EQUALITY_LIMIT, 11);
}

// The equal texts sit in separate arrays, so comparing addresses would make them differ. The casts
// turn arrays into pointers, so that both forms of operand are covered.
void c_strings_compare_by_content() {
    char const first[] = "text";
    char const second[] = "text";
    char const* const null_text = nullptr;
    wchar_t const wide_first[] = L"wide";
    wchar_t const wide_second[] = L"wide";
    ORVEL_CHECK_EQUAL(first, second);
    ORVEL_CHECK_EQUAL(static_cast<char const*>(first), "other");
    // A null pointer has no characters to read, so the comparison must deal with it before looking
    // at any text.
    ORVEL_CHECK_EQUAL(null_text, "");
    ORVEL_CHECK_EQUAL(static_cast<wchar_t const*>(wide_first), static_cast<wchar_t const*>(wide_second));
    ORVEL_CHECK_EQUAL(static_cast<wchar_t const*>(wide_first), L"narrow");
}

// The built-in operators convert -1 to unsigned, which with a 32-bit int gives 4294967295: the
// first and third conditions would hold and the second would not. Comparing the mathematical
// values reverses all three results.
void integers_compare_by_value() {
    ORVEL_CHECK_EQUAL(-1, 4294967295u);
    ORVEL_CHECK_LT(-1, 0u);
    ORVEL_CHECK_GE(-1, 0u);
}

// Equal operands mark the boundary between the operators: {1, 1} passes LE and GE but fails NE and
// GT. A failed warning does not end the case, so all six loops run.
void warn_level() {
    for (auto const& r : {row<int>{1, 1}, row<int>{1, 2}})
        ORVEL_WARN_EQUAL(r.left, r.right);
    for (auto const& r : {row<int>{1, 2}, row<int>{1, 1}})
        ORVEL_WARN_NE(r.left, r.right);
    for (auto const& r : {row<int>{1, 2}, row<int>{2, 1}})
        ORVEL_WARN_LT(r.left, r.right);
    for (auto const& r : {row<int>{1, 1}, row<int>{2, 1}})
        ORVEL_WARN_LE(r.left, r.right);
    for (auto const& r : {row<int>{2, 1}, row<int>{1, 1}})
        ORVEL_WARN_GT(r.left, r.right);
    for (auto const& r : {row<int>{1, 1}, row<int>{1, 2}})
        ORVEL_WARN_GE(r.left, r.right);
}

// Equality at this level is left to check_equal_values. The last loop orders strings instead of
// numbers: "b" >= "a" holds and "a" >= "b" does not.
void check_level() {
    for (auto const& r : {row<int>{1, 2}, row<int>{1, 1}})
        ORVEL_CHECK_NE(r.left, r.right);
    for (auto const& r : {row<int>{1, 2}, row<int>{2, 1}})
        ORVEL_CHECK_LT(r.left, r.right);
    for (auto const& r : {row<int>{1, 1}, row<int>{2, 1}})
        ORVEL_CHECK_LE(r.left, r.right);
    for (auto const& r : {row<int>{2, 1}, row<int>{1, 1}})
        ORVEL_CHECK_GT(r.left, r.right);
    for (auto const& r : {row<std::string>{"b", "a"}, row<std::string>{"a", "b"}})
        ORVEL_CHECK_GE(r.left, r.right);
}

void require_equal() {
    for (auto const& r : {row<int>{1, 1}, row<int>{1, 2}})
        ORVEL_REQUIRE_EQUAL(r.left, r.right);
    ORVEL_ERROR("not reached");
}

void require_ne() {
    for (auto const& r : {row<int>{1, 2}, row<int>{1, 1}})
        ORVEL_REQUIRE_NE(r.left, r.right);
    ORVEL_ERROR("not reached");
}

// The failing row is the boundary, 2 < 2, which a mistaken <= would let pass; require_gt does the
// same for >.
void require_lt() {
    for (auto const& r : {row<int>{1, 2}, row<int>{2, 2}})
        ORVEL_REQUIRE_LT(r.left, r.right);
    ORVEL_ERROR("not reached");
}

// The passing row is the boundary, 2 <= 2, which a strict < would reject; require_ge mirrors it.
void require_le() {
    for (auto const& r : {row<int>{2, 2}, row<int>{3, 2}})
        ORVEL_REQUIRE_LE(r.left, r.right);
    ORVEL_ERROR("not reached");
}

void require_gt() {
    for (auto const& r : {row<int>{3, 2}, row<int>{2, 2}})
        ORVEL_REQUIRE_GT(r.left, r.right);
    ORVEL_ERROR("not reached");
}

void require_ge() {
    for (auto const& r : {row<int>{2, 2}, row<int>{1, 2}})
        ORVEL_REQUIRE_GE(r.left, r.right);
    ORVEL_ERROR("not reached");
}

} // namespace

// A function becomes a test case only through its entry here, so a new one has to be added to the
// list.
orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("equality", {
                                                     {"check_equal_values", check_equal_values},
                                                     {"c_strings_compare_by_content", c_strings_compare_by_content},
                                                     {"integers_compare_by_value", integers_compare_by_value},
                                                     {"warn_level", warn_level},
                                                     {"check_level", check_level},
                                                     {"require_equal", require_equal},
                                                     {"require_ne", require_ne},
                                                     {"require_lt", require_lt},
                                                     {"require_le", require_le},
                                                     {"require_gt", require_gt},
                                                     {"require_ge", require_ge},
                                                 });
}
