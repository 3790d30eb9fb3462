// Predicate calls with none to five arguments and collection comparisons, at the three levels.
#include "tools_program.hpp"

#include <orvel/test/wrap_stringstream.hpp>

#include <list>
#include <string>
#include <vector>

namespace {

// Small predicates of different arity and kind, plain functions as well as a function object, are
// handed to the predicate macros unevaluated, together with their arguments. The collection macros
// instead take two iterator ranges, which may differ in container, element type and length.
// Operands are chosen so that a failing call has a known cause, such as one odd number or
// mismatches at known positions. The require cases end at their second call.
bool always() { return true; }
bool never() { return false; }
bool is_even(int i) { return i % 2 == 0; }
bool ascending(int a, int b, int c) { return a < b && b < c; }
bool all_equal(char a, char b, char c, char d, char e) { return a == b && b == c && c == d && d == e; }

// A predicate that explains its failure.
orvel::test_tools::predicate_result divides(int divisor, int number) {
    // The divisor must not be 0. The message is filled only on failure: 10 by 3 leaves 1, so the
    // text is "the remainder is 1".
    orvel::test_tools::predicate_result result(number % divisor == 0);
    if (!result.holds())
        result.message() << "the remainder is " << number % divisor;
    return result;
}

struct starts_with {
    bool operator()(std::string const& text, std::string const& prefix) const {
        // compare cuts the count to the length of text, so a text shorter than the prefix is
        // simply unequal and nothing is read past its end.
        return text.compare(0, prefix.size(), prefix) == 0;
    }
};

// One even and one odd value, in passing then failing order. check_level also uses numbers[1] by
// itself, so changing the 3 affects the ascending check.
int const numbers[] = {4, 3};

void warn_level() {
    for (int n : numbers)
        ORVEL_WARN_PREDICATE(is_even, n);
    std::vector<int> const a{1, 2, 3};
    std::vector<int> const b{1, 5, 3};
    ORVEL_WARN_EQUAL_COLLECTIONS(a.begin(), a.end(), a.begin(), a.end());
    ORVEL_WARN_EQUAL_COLLECTIONS(a.begin(), a.end(), b.begin(), b.end());
}

void check_level() {
    ORVEL_CHECK_PREDICATE(always);
    ORVEL_CHECK_PREDICATE(never);
    for (int n : numbers)
        ORVEL_CHECK_PREDICATE(is_even, n);
    ORVEL_CHECK_PREDICATE(ascending, 1, 2, 3);
    // The middle argument is 3: 1 < 3 holds, 3 < 2 does not.
    ORVEL_CHECK_PREDICATE(ascending, 1, numbers[1], 2);
    ORVEL_CHECK_PREDICATE(all_equal, 'a', 'a', 'a', 'a', 'a');
    ORVEL_CHECK_PREDICATE(all_equal, 'a', 'a', 'b', 'a', '\n');
    ORVEL_CHECK_PREDICATE(divides, 3, 9);
    ORVEL_CHECK_PREDICATE(divides, 3, 10);
    // The literal reaches the call operator through a conversion to std::string, so argument types
    // need not match the parameters exactly.
    ORVEL_CHECK_PREDICATE(starts_with(), std::string("prefix and more"), "prefix");
    // The comma sits inside a string literal, so the preprocessor does not split the argument
    // there.
    ORVEL_CHECK_PREDICATE(starts_with(), std::string("other"), std::string("prefix, with a comma"));
}

void collections() {
    std::vector<int> const a{1, 2, 3, 4};
    std::vector<int> const same{1, 2, 3, 4};
    std::vector<int> const two_off{1, 5, 3, 7};
    std::vector<int> const longer{1, 2, 3, 4, 5};
    // List iterators cannot be subtracted or indexed, and the elements are long rather than int,
    // so this range can only be walked step by step.
    std::list<long> const listed{1, 2, 3, 4};
    char const letters[] = "abc";
    std::string const word = "abd";
    std::vector<int> const none;
    ORVEL_CHECK_EQUAL_COLLECTIONS(a.begin(), a.end(), same.begin(), same.end());
    ORVEL_CHECK_EQUAL_COLLECTIONS(a.begin(), a.end(), listed.begin(), listed.end());
    // Equal lengths with mismatches at positions 1 and 3, counted from 0.
    ORVEL_CHECK_EQUAL_COLLECTIONS(a.begin(), a.end(), two_off.begin(), two_off.end());
    ORVEL_CHECK_EQUAL_COLLECTIONS(a.begin(), a.end(), longer.begin(), longer.end());
    // Both kinds of difference at once: positions 1 and 3 mismatch, and the lengths are 5 and 4.
    ORVEL_CHECK_EQUAL_COLLECTIONS(longer.begin(), longer.end(), two_off.begin(), two_off.end());
    // letters + 3 stops before the terminating null, which would otherwise count as a fourth
    // element.
    ORVEL_CHECK_EQUAL_COLLECTIONS(letters, letters + 3, word.begin(), word.end());
    // Both ranges are empty, the second because it begins and ends at the same iterator of a
    // filled vector.
    ORVEL_CHECK_EQUAL_COLLECTIONS(none.begin(), none.end(), a.begin(), a.begin());
}

void require_predicate() {
    ORVEL_REQUIRE_PREDICATE(is_even, 2);
    ORVEL_REQUIRE_PREDICATE(is_even, 1);
    ORVEL_ERROR("not reached");
}

void require_equal_collections() {
    std::vector<int> const a{1, 2};
    std::vector<int> const b{2, 1};
    ORVEL_REQUIRE_EQUAL_COLLECTIONS(a.begin(), a.end(), a.begin(), a.end());
    ORVEL_REQUIRE_EQUAL_COLLECTIONS(a.begin(), a.end(), b.begin(), b.end());
    ORVEL_ERROR("not reached");
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("predicates", {
                                                       {"warn_level", warn_level},
                                                       {"check_level", check_level},
                                                       {"collections", collections},
                                                       {"require_predicate", require_predicate},
                                                       {"require_equal_collections", require_equal_collections},
                                                   });
}
