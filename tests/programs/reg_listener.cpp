// A listener that registers itself and reads the collector's records as each case ends; it also
// sees a skip, and runs after the library's own observers.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <iostream>
#include <string>

namespace {

class summary_listener : public orvel::unit_test::test_observer {
public:
    void test_start(unsigned long case_count) override { std::cout << "[listener] " << case_count << " cases\n"; }
    void test_unit_finish(orvel::unit_test::test_unit const& tu, unsigned long) override {
        if (tu.unit_type != orvel::unit_test::unit_type_case)
            return;
        orvel::unit_test::test_results const& r = orvel::unit_test::results_collector.results(tu.identifier);
        std::cout << "[listener] " << tu.unit_name << ": "
                  << (r.passed() ? "passed" : r.skipped ? "skipped" : "failed") << '\n';
    }
    void test_case_skipped(orvel::unit_test::test_case const&, orvel::unit_test::const_string reason,
                           orvel::unit_test::const_string, unsigned long line) override {
        std::cout << "[listener] skipped at line " << line << ": " << std::string(reason.begin(), reason.end())
                  << '\n';
    }
    void test_finish() override { std::cout << "[listener] done\n"; }
};

} // namespace

ORVEL_TEST_LISTENER(summary_listener);

ORVEL_TEST_CASE(passes) { ORVEL_CHECK(true); }
ORVEL_TEST_CASE(fails) { ORVEL_CHECK_EQUAL(1, 2); }
ORVEL_TEST_CASE(skips) { ORVEL_SKIP("not today"); }
