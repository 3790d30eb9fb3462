// Plain self-registering cases: two number functions and their tests, grouped in suites.
#include <orvel/test.hpp>

// The code under test.
long factorial(int n) {
    // The product starts at 1 and the loop at 2, so zero, one and negative numbers all return 1. A
    // 32-bit long holds results up to n = 12.
    long result = 1;
    for (int i = 2; i <= n; ++i)
        result *= i;
    return result;
}

bool is_prime(int n) {
    if (n < 2)
        return false;
    // A composite number has a divisor no larger than its square root, so 9 is caught at 3, while
    // 2 and 3 never enter the loop.
    for (int divisor = 2; divisor * divisor <= n; ++divisor)
        if (n % divisor == 0)
            return false;
    return true;
}

ORVEL_TEST_SUITE(factorial_of)

ORVEL_TEST_CASE(negative_numbers) {
    ORVEL_CHECK_EQUAL(factorial(-5), 1);
    ORVEL_CHECK_EQUAL(factorial(-1), 1);
}

ORVEL_TEST_CASE(zero) { ORVEL_CHECK_EQUAL(factorial(0), 1); }

ORVEL_TEST_CASE(positive_numbers) {
    ORVEL_CHECK_EQUAL(factorial(1), 1);
    ORVEL_CHECK_EQUAL(factorial(3), 6);
    ORVEL_CHECK_EQUAL(factorial(10), 3628800);
}

ORVEL_TEST_SUITE_END()

ORVEL_TEST_SUITE(is_prime_for)

ORVEL_TEST_CASE(numbers_below_two) {
    ORVEL_CHECK(!is_prime(-7));
    ORVEL_CHECK(!is_prime(0));
    ORVEL_CHECK(!is_prime(1));
}

ORVEL_TEST_CASE(small_numbers) {
    ORVEL_CHECK(is_prime(2));
    ORVEL_CHECK(is_prime(3));
    ORVEL_CHECK(!is_prime(4));
    ORVEL_CHECK(is_prime(5));
    ORVEL_CHECK(!is_prime(9));
}

ORVEL_TEST_CASE(larger_numbers) {
    ORVEL_CHECK(is_prime(7919));
    // Divisible by 3 (3 * 2639), whereas 7919 above has to pass every divisor up to 88.
    ORVEL_CHECK(!is_prime(7917));
    ORVEL_CHECK(!is_prime(1 << 20));
}

ORVEL_TEST_SUITE_END()
