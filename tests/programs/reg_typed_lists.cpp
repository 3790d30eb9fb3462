// Typed cases over named lists of types, defined once and used by several cases, with decorators
// and with a fixture that depends on the type.
#include <orvel/test.hpp>

#include <deque>
#include <tuple>
#include <vector>

// Two implementations of one interface; their names print the same with every standard library.
struct vector_box {
    std::vector<int> items;
};
struct deque_box {
    std::deque<int> items;
};

namespace {

using numbers = orvel::unit_test::type_list<int, long, double>;
using boxes = std::tuple<vector_box, deque_box>;

template <typename Box>
struct filled {
    Box box{{1, 2, 3}};
};

} // namespace

ORVEL_TEST_CASE_TEMPLATE_LIST(zero_is_neutral, T, numbers) { ORVEL_CHECK(T(2) + T(0) == T(2)); }

ORVEL_TEST_SUITE(arithmetic)
ORVEL_TEST_CASE_TEMPLATE_LIST("halves", T, numbers, orvel::unit_test::label("math"),
                              orvel::unit_test::timeout(30)) {
    ORVEL_CHECK_EQUAL(T(3) / T(2), T(1.5));
}
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE_TEMPLATE_FIXTURE(holds_three, C, boxes, filled) { ORVEL_CHECK_EQUAL(this->box.items.size(), 3u); }

ORVEL_TEST_CASE_TEMPLATE_FIXTURE(front_is_one, C, boxes, filled, orvel::unit_test::disabled()) {
    ORVEL_CHECK_EQUAL(this->box.items.front(), 1);
}
