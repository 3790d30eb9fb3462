// A test program with its own main, which runs the test itself (here after announcing it): the
// library's main is then not linked in.
#include "words.hpp"

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <iostream>

int test_main(int, char**) {
    ORVEL_CHECK_EQUAL(count_words("own main"), 2u);
    return 0;
}

int main(int argc, char** argv) {
    namespace ut = orvel::unit_test;
    std::cout << "own main with " << argc << " arguments" << std::endl;
    ut::framework::init(argc, argv);
    ut::framework::run();
    ut::results_reporter::make_report(ut::report_level_unset, ut::invalid_unit_id);
    return ut::results_collector.results(ut::framework::master_test_suite().identifier).result_code();
}
