// Data cases over products and zips of data sets, and a fixture made from the sample.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> const owners{"ann", "bob", "cy"};

// The set-up depends on the sample: an account opened with the sample's balance and owner.
struct account {
    explicit account(std::pair<int, std::string> const& opening)
        : balance(opening.first), owner(opening.second) {}
    int balance;
    std::string owner;
};

} // namespace

ORVEL_TEST_CASE_DATA(sums_stay_small, sample, orvel::data::product({1, 2, 3}, {10, 20})) {
    ORVEL_CHECK_LT(sample.first + sample.second, 23);
}

ORVEL_TEST_SUITE(accounts)
ORVEL_TEST_CASE_DATA_FIXTURE("opens with money", account, sample, orvel::data::zip({100, 0, 5, 7}, owners)) {
    ORVEL_CHECK_GT(balance, 0);
    ORVEL_CHECK_EQUAL(owner, sample.second);
}
ORVEL_TEST_SUITE_END()

// At global scope, so that every compiler names it alike.
struct opaque {
    int id;
};

// Samples that no output operator prints are printed as a check prints them.
ORVEL_TEST_CASE_DATA(tuples_print, sample, {std::make_tuple(1, 'x', 2.5)}) { ORVEL_CHECK(std::get<0>(sample) == 0); }
ORVEL_TEST_CASE_DATA(ranges_print, sample, {std::vector<int>{1, 2, 3}}) { ORVEL_CHECK(sample.empty()); }
ORVEL_TEST_CASE_DATA(unprintable_prints_its_type, sample, {opaque{7}}) { ORVEL_CHECK(sample.id == 0); }
