#ifndef ORVEL_TEST_IMPL_UNIT_TEST_MAIN_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_MAIN_IPP

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <iostream>
#include <stdexcept>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The exit code after an internal error of the framework.
constexpr int main_internal_error_code = 200;

int main_internal_error(char const* reason) {
    std::cerr << "Orvel.Test internal framework error: " << reason << std::endl;
    return main_internal_error_code;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

int main(int argc, char* argv[]) {
    namespace ut = orvel::unit_test;
    try {
        ut::framework::init(argc, argv);
        ut::framework::run(ut::invalid_unit_id, true);
        ut::results_reporter::make_report(ut::report_level_unset, ut::invalid_unit_id);
        // A signal that asked the process to end has finished the run; now the process ends by it.
        if (int const sig = orvel::ending_signal())
            orvel::end_by_signal(sig);
        ut::run_control::finish();
        if (ut::runtime_config::no_result_code())
            return orvel::exit_success;
        return ut::results_collector.results(ut::framework::master_test_suite().identifier).result_code();
    } catch (ut::setup_error const& ex) {
        std::cerr << "Orvel.Test setup error: " << ex.what() << std::endl;
        return ut::ut_detail::main_internal_error_code;
    } catch (std::logic_error const& ex) {
        return ut::ut_detail::main_internal_error(ex.what());
    } catch (...) {
        return ut::ut_detail::main_internal_error("unknown reason");
    }
}

#endif
