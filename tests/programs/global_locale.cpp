// A program that sets, before main, a global locale that groups every digit with '#' and writes ','
// for the decimal point. Every number the library writes (line numbers, counts, values, samples, contexts, tolerances,
// time limits, seeds) must still come out in the classic form.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <locale>
#include <string>

namespace {

struct grouping_punct : std::numpunct<char> {
    char do_thousands_sep() const override { return '#'; }
    std::string do_grouping() const override { return "\1"; }
    char do_decimal_point() const override { return ','; }
};

// As a library of the program under test might, at its start.
bool const locale_set = (std::locale::global(std::locale(std::locale::classic(), new grouping_punct)), true);

} // namespace

ORVEL_TEST_SUITE(numbers, orvel::unit_test::timeout(30))

ORVEL_TEST_CASE(counted, orvel::unit_test::expected_failures(12)) {
    for (int i = 0; i < 12; ++i)
        ORVEL_CHECK(i != 12);
    for (int i = 0; i < 12; ++i)
        ORVEL_CHECK(i == 12);
}

ORVEL_TEST_CASE_DATA(sample, value, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) { ORVEL_CHECK_LT(value, 20); }

ORVEL_TEST_CASE_DATA(large, value, {1234567}) {
    ORVEL_CONTEXT("context " << 1234 << " and " << 0.5);
    ORVEL_CHECK(value < 0);
}

ORVEL_TEST_SUITE_END()

#line 1234567
ORVEL_TEST_CASE(far_down) {
    ORVEL_CHECKPOINT("checkpoint " << 1234);
    ORVEL_MESSAGE("a message with " << 1234 << " and " << 0.5);
    ORVEL_CHECK_EQUAL(1234567, 7654321);
    ORVEL_CHECK_EQUAL(2.5, 1.25);
    ORVEL_CHECK_CLOSE(1.0, 1.001, 0.0001);
    ORVEL_CHECK_SMALL(0.25, 0.125);
    ORVEL_CHECK_MESSAGE(false, "value " << 1234);
    throw 1;
}
