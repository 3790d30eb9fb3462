// A shared library of test cases that a host program loads with dlopen: the cases register
// themselves while it is loaded, and run_plugin_cases runs them with the framework, as a program's
// own main would. The framework comes with the library, loaded with it.
#include "words.hpp"

#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <thread>

ORVEL_TEST_PROGRAM("Plug-in words");

ORVEL_TEST_SUITE(plugin)
ORVEL_TEST_CASE(counts_words) {
    ORVEL_CHECK_EQUAL(count_words("loaded at run time"), 4u);
    ORVEL_CHECK_EQUAL(count_words(""), 0u);
}
// A check made from another thread of the plug-in, which gets its own copy of the checks'
// per-thread state.
ORVEL_TEST_CASE(checks_from_a_thread) {
    std::thread([] { ORVEL_CHECK_EQUAL(count_words("a b"), 2u); }).join();
    ORVEL_CHECK_EQUAL(count_words("one"), 1u);
}
ORVEL_TEST_CASE(fails) { ORVEL_CHECK_EQUAL(count_words("three words here"), 2u); }
ORVEL_TEST_SUITE_END()

extern "C" __attribute__((visibility("default"))) int run_plugin_cases(int argc, char** argv) {
    namespace ut = orvel::unit_test;
    ut::framework::init(argc, argv);
    ut::framework::run();
    ut::results_reporter::make_report(ut::report_level_unset, ut::invalid_unit_id);
    return ut::results_collector.results(ut::framework::master_test_suite().identifier).result_code();
}
