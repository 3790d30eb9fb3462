// A test program with a main of its own around self-registered cases: it answers --help and
// --list_content and honours --run_test like a program that takes the library's main.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

ORVEL_TEST_SUITE(numbers)
ORVEL_TEST_CASE(adds) { ORVEL_CHECK_EQUAL(1 + 1, 2); }
ORVEL_TEST_CASE(multiplies) { ORVEL_CHECK_EQUAL(2 * 3, 6); }
ORVEL_TEST_SUITE_END()
ORVEL_TEST_CASE(fails) { ORVEL_CHECK_EQUAL(1, 2); }

int main(int argc, char* argv[]) {
    namespace ut = orvel::unit_test;
    ut::framework::init(argc, argv);
    ut::framework::run(ut::invalid_unit_id, true);
    ut::results_reporter::make_report(ut::report_level_unset, ut::invalid_unit_id);
    return ut::results_collector.results(ut::framework::master_test_suite().identifier).result_code();
}
