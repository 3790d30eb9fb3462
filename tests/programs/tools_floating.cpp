// Closeness, smallness and bitwise equality at the three levels.
#include "tools_program.hpp"

#include <limits>

namespace {

// Tables of operands drive the closeness, smallness and bitwise macros. The warn and check cases
// walk the same tables, so a new row changes the results of both. Operands whose types differ
// cannot share a row type and are written out in mixed_types, while each require case pairs one
// passing call with one failing call that ends the body.
struct close_row {
    double left;
    double right;
    double tolerance;
};

struct small_row {
    double value;
    double tolerance;
};

struct bits_row {
    int left;
    int right;
};

double const infinity = std::numeric_limits<double>::infinity();
double const not_a_number = std::numeric_limits<double>::quiet_NaN();

// 100 and 101 differ by 1 percent of the first and about 0.99 percent of the second. The rest are
// edge cases: a rounding error in 0.1 + 0.2, a zero operand that a relative difference would
// divide by, infinities whose difference is NaN, and NaN, which is unequal even to itself.
close_row const close_rows[] = {
    {100, 101, 1},       {100, 101, 0.5}, {0.1 + 0.2, 0.3, 1e-12}, {0, 0, 0},
    {0, 1e-300, 50},     {infinity, infinity, 0}, {infinity, 1e300, 100}, {not_a_number, not_a_number, 100},
};
// The first value has exactly the magnitude of its tolerance and a negative sign; the second is
// just over; comparisons with NaN are false.
small_row const small_rows[] = {{-0.001, 0.001}, {0.0011, 0.001}, {not_a_number, 1}};
// 5 and 6 are 101 and 110 in binary, so the two lowest bits differ. The last pair differs only in
// the sign bit of a 32-bit int.
bits_row const bits_rows[] = {{5, 5}, {5, 6}, {-1, 0x7fffffff}};

void warn_level() {
    for (auto const& r : close_rows)
        ORVEL_WARN_CLOSE(r.left, r.right, r.tolerance);
    for (auto const& r : small_rows)
        ORVEL_WARN_SMALL(r.value, r.tolerance);
    for (auto const& r : bits_rows)
        ORVEL_WARN_BITWISE_EQUAL(r.left, r.right);
}

void check_level() {
    for (auto const& r : close_rows)
        ORVEL_CHECK_CLOSE(r.left, r.right, r.tolerance);
    for (auto const& r : small_rows)
        ORVEL_CHECK_SMALL(r.value, r.tolerance);
    for (auto const& r : bits_rows)
        ORVEL_CHECK_BITWISE_EQUAL(r.left, r.right);
}

void mixed_types() {
    // The float third is off by about 3e-8 of the value, or 3e-6 percent, which lies between this
    // tolerance and the next one.
    ORVEL_CHECK_CLOSE(1.0f / 3, 1.0 / 3, 1e-5);
    ORVEL_CHECK_CLOSE(1.0f / 3, 1.0 / 3, 1e-9);
    ORVEL_CHECK_CLOSE(100, 99, 2);
    ORVEL_CHECK_SMALL(-3, 2);
    ORVEL_CHECK_BITWISE_EQUAL(static_cast<unsigned char>(0xf0), 0x0f);
    ORVEL_CHECK_BITWISE_EQUAL(-1, 0xffffffffu);
    // Where long has 64 bits, the unsigned operand widens with zeros and the upper 32 bits differ,
    // unlike in the int comparison above.
    ORVEL_CHECK_BITWISE_EQUAL(-1L, 0xffffffffu);
}

void require_close() {
    ORVEL_REQUIRE_CLOSE(100.0, 101.0, 1.0);
    ORVEL_REQUIRE_CLOSE(100.0, 101.0, 0.5);
    ORVEL_ERROR("not reached");
}

void require_small() {
    ORVEL_REQUIRE_SMALL(0.5, 1.0);
    ORVEL_REQUIRE_SMALL(1.5, 1.0);
    ORVEL_ERROR("not reached");
}

void require_bitwise_equal() {
    ORVEL_REQUIRE_BITWISE_EQUAL(12, 12);
    ORVEL_REQUIRE_BITWISE_EQUAL(12, 10);
    ORVEL_ERROR("not reached");
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("floating", {
                                                     {"warn_level", warn_level},
                                                     {"check_level", check_level},
                                                     {"mixed_types", mixed_types},
                                                     {"require_close", require_close},
                                                     {"require_small", require_small},
                                                     {"require_bitwise_equal", require_bitwise_equal},
                                                 });
}
