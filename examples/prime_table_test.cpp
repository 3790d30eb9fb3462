// The same cases over two implementations of one interface (a template case per type) and over a
// table of numbers (a data case per sample).
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>

#include <vector>

// The code under test: two ways to answer "is n prime?" for 0 <= n <= max.
class prime_table {
public:
    virtual ~prime_table() = default;
    virtual bool is_prime(int n) const = 0;
    // The smallest prime above p, or -1 when there is none up to the table's end.
    virtual int next_prime(int p) const = 0;
};

// Works each answer out when it is asked.
class computing_table : public prime_table {
public:
    explicit computing_table(int max = 10000) : max_(max) {}

    bool is_prime(int n) const override {
        if (n < 2 || n > max_)
            return false;
        for (int divisor = 2; divisor * divisor <= n; ++divisor)
            if (n % divisor == 0)
                return false;
        return true;
    }

    int next_prime(int p) const override {
        for (int n = p + 1; n <= max_; ++n)
            if (is_prime(n))
                return n;
        return -1;
    }

private:
    int max_;
};

// Sieves every answer up to max once, when it is made.
class sieved_table : public prime_table {
public:
    explicit sieved_table(int max = 10000) : composite_(static_cast<std::size_t>(max) + 1, false) {
        composite_[0] = composite_[1] = true;
        for (std::size_t i = 2; i * i < composite_.size(); ++i)
            if (!composite_[i])
                for (std::size_t j = i * i; j < composite_.size(); j += i)
                    composite_[j] = true;
    }

    bool is_prime(int n) const override {
        return n >= 0 && static_cast<std::size_t>(n) < composite_.size() &&
               !composite_[static_cast<std::size_t>(n)];
    }

    int next_prime(int p) const override {
        for (int n = p + 1; static_cast<std::size_t>(n) < composite_.size(); ++n)
            if (!composite_[static_cast<std::size_t>(n)])
                return n;
        return -1;
    }

private:
    std::vector<bool> composite_;
};

ORVEL_TEST_SUITE(each_table)

ORVEL_TEST_CASE_TEMPLATE(knows_non_primes, Table, computing_table, sieved_table) {
    Table const table;
    ORVEL_CHECK(!table.is_prime(-5));
    ORVEL_CHECK(!table.is_prime(0));
    ORVEL_CHECK(!table.is_prime(1));
    ORVEL_CHECK(!table.is_prime(4));
    ORVEL_CHECK(!table.is_prime(100));
}

ORVEL_TEST_CASE_TEMPLATE(knows_primes, Table, computing_table, sieved_table) {
    Table const table;
    ORVEL_CHECK(table.is_prime(2));
    ORVEL_CHECK(table.is_prime(3));
    ORVEL_CHECK(table.is_prime(23));
    ORVEL_CHECK(table.is_prime(9973));
}

ORVEL_TEST_CASE_TEMPLATE(finds_the_next_prime, Table, computing_table, sieved_table) {
    Table const table(100);
    ORVEL_CHECK_EQUAL(table.next_prime(0), 2);
    ORVEL_CHECK_EQUAL(table.next_prime(2), 3);
    ORVEL_CHECK_EQUAL(table.next_prime(89), 97);
    ORVEL_CHECK_EQUAL(table.next_prime(97), -1);
}

ORVEL_TEST_SUITE_END()

// Both tables agree with each other on every number of the list.
ORVEL_TEST_CASE_DATA(tables_agree, n, {0, 1, 2, 17, 91, 97, 561, 7919}) {
    computing_table const computed;
    sieved_table const sieved;
    ORVEL_CHECK_EQUAL(computed.is_prime(n), sieved.is_prime(n));
    ORVEL_CHECK_EQUAL(computed.next_prime(n), sieved.next_prime(n));
}
