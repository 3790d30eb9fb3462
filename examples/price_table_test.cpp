// A value-parameterised fixture over the product of two data sets: every quantity with every
// discount, the fixture made from the pair (an order for that quantity at that discount).
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>

#include <utility>

// The code under test: the price of an order, in cents.
long order_price(long unit_cents, long quantity, int discount_percent) {
    long const full = unit_cents * quantity;
    return full - full * discount_percent / 100;
}

struct order {
    explicit order(std::pair<long, int> const& sample) : quantity(sample.first), discount(sample.second) {}
    static constexpr long unit_cents = 250;
    long quantity;
    int discount;
    long price() const { return order_price(unit_cents, quantity, discount); }
};

ORVEL_TEST_CASE_DATA_FIXTURE(never_costs_more_than_full_price, order, sample,
                             orvel::data::product({1L, 3L, 12L}, {0, 10, 25})) {
    ORVEL_CHECK_LE(price(), unit_cents * quantity);
}

ORVEL_TEST_CASE_DATA_FIXTURE(costs_nothing_only_when_empty, order, sample,
                             orvel::data::product({0L, 1L}, {0, 50})) {
    ORVEL_CHECK_EQUAL(price() == 0, quantity == 0);
}
