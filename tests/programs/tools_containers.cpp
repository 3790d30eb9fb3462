// Equality checks of containers and standard types, and of a type without an output operator:
// both values are shown, a long range is elided, and two ranges of one length name their first
// difference.
#include "tools_program.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tools_containers {

// Comparable, but with no output operator.
struct opaque {
    int id;
    bool operator==(opaque const& other) const { return id == other.id; }
};

// A scoped enum does not convert to int implicitly and has no output operator here, so inserting
// it into a plain stream would not compile.
enum class shade { light = 3, dark = 7 };

} // namespace tools_containers

namespace {

using tools_containers::opaque;

// After one equal pair, the failures cover a difference within equal lengths (2 against 5 at index
// 1), a shorter right side, an empty left side, and doubles whose values are exact in binary.
void vectors() {
    std::vector<int> const left{1, 2, 3};
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    ORVEL_CHECK_EQUAL(left, (std::vector<int>{1, 2, 3}));
    ORVEL_CHECK_EQUAL(left, (std::vector<int>{1, 5, 3}));
    ORVEL_CHECK_EQUAL(left, (std::vector<int>{1, 2}));
    ORVEL_CHECK_EQUAL(std::vector<std::string>{}, (std::vector<std::string>{"a"}));
    ORVEL_CHECK_EQUAL((std::vector<double>{0.5, 0.25}), (std::vector<double>{0.5, 0.125}));
}

// Both outer ranges have two elements and first differ at index 1, where {3} meets the longer {3,
// 4}.
void nested_vectors() {
    std::vector<std::vector<int>> const left{{1, 2}, {3}};
    ORVEL_CHECK_EQUAL(left, (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
}

// A map's elements are pairs, so the difference lies in the pair at position 1: the key 2 matches
// and only the text differs.
void maps_and_arrays() {
    std::map<int, std::string> const left{{1, "one"}, {2, "two"}};
    ORVEL_CHECK_EQUAL(left, (std::map<int, std::string>{{1, "one"}, {2, "deux"}}));
    std::array<int, 3> const triple{7, 8, 9};
    ORVEL_CHECK_EQUAL(triple, (std::array<int, 3>{7, 0, 9}));
}

// The copy is taken after left is filled with 0 to 24, so the ranges differ at index 22 alone, 22
// against -1, far from the start.
void a_long_vector_is_elided() {
    std::vector<int> left(25);
    for (int i = 0; i < 25; ++i)
        left[static_cast<std::size_t>(i)] = i;
    std::vector<int> right = left;
    right[22] = -1;
    ORVEL_CHECK_EQUAL(left, right);
}

void pairs_tuples_and_optionals() {
    ORVEL_CHECK_EQUAL(std::make_pair(1, std::string("one")), std::make_pair(1, std::string("uno")));
    ORVEL_CHECK_EQUAL(std::make_tuple(1, 'x', 2.5), std::make_tuple(1, 'y', 2.5));
    // An empty optional is unequal to one that holds a value, so this fails with no value on the
    // left; the next line fails with a value on both sides.
    ORVEL_CHECK_EQUAL(std::optional<int>(), std::optional<int>(3));
    ORVEL_CHECK_EQUAL(std::optional<int>(4), std::optional<int>(3));
}

void views_enums_and_messages() {
    ORVEL_CHECK_EQUAL(std::string_view("view"), std::string_view("vie"));
    ORVEL_CHECK_EQUAL(tools_containers::shade::light, tools_containers::shade::dark);
    std::vector<int> const four_five{4, 5};
    // The standard library has no operator<< for a vector or a pair, so this message relies on the
    // macro to print them.
    ORVEL_CHECK_MESSAGE(false, "values " << four_five << " and " << std::make_pair('a', 2));
}

// Giving opaque an output operator would defeat this case. It compares 1 with 2 both directly and
// as vector elements.
void a_type_without_an_output_operator() {
    ORVEL_CHECK_EQUAL(opaque{1}, opaque{1});
    ORVEL_CHECK_EQUAL(opaque{1}, opaque{2});
    ORVEL_CHECK_EQUAL((std::vector<opaque>{{1}}), (std::vector<opaque>{{2}}));
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("containers", {
                                                       {"vectors", vectors},
                                                       {"nested_vectors", nested_vectors},
                                                       {"maps_and_arrays", maps_and_arrays},
                                                       {"a_long_vector_is_elided", a_long_vector_is_elided},
                                                       {"pairs_tuples_and_optionals", pairs_tuples_and_optionals},
                                                       {"views_enums_and_messages", views_enums_and_messages},
                                                       {"a_type_without_an_output_operator", a_type_without_an_output_operator},
                                                   });
}
