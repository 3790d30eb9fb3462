// Self-registered template and data cases: one case per type and one per sample, so that the one
// that fails is named.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
T twice(T const& value) {
    return value + value;
}

ORVEL_TEST_CASE_TEMPLATE(doubles_a_value, T, int, double, std::string) {
    ORVEL_CHECK(twice(T()) == T());
    ORVEL_CHECK_MESSAGE(!std::is_floating_point<T>::value, "a floating-point type");
}

ORVEL_TEST_CASE_DATA(is_small, sample, {1, 3, 42, 5, 2}) { ORVEL_CHECK_LT(sample, 10); }

std::vector<std::string> const words = {"alpha", "beta", "gamma"};

ORVEL_TEST_CASE_DATA(has_no_m, word, words) { ORVEL_CHECK(word.find('m') == std::string::npos); }

// A table of inputs and expected results; a failure shows the pair.
ORVEL_TEST_CASE_DATA(measures, entry, {std::pair<std::string, std::size_t>("ab", 2), std::pair<std::string, std::size_t>("abc", 4)}) {
    ORVEL_CHECK_EQUAL(entry.first.size(), entry.second);
}
