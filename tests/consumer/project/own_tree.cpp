// A test program with its own tree of test cases: it defines init_unit_test_suite and no test_main.
#include "words.hpp"

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

namespace {

void counts_words() { ORVEL_CHECK_EQUAL(count_words("a b c"), 3u); }

void counts_no_words() { ORVEL_CHECK_EQUAL(count_words(""), 0u); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Word counter");
    master->add(new test_case("counts_words", counts_words));
    master->add(new test_case("counts_no_words", counts_no_words));
    return master;
}
