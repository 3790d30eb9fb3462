#ifndef ORVEL_TEST_IMPL_UNIT_TEST_MAIN_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_MAIN_IPP

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <iostream>
#include <stdexcept>

int main(int argc, char* argv[]) {
    namespace ut = orvel::unit_test;
    try {
        ut::framework::init(argc, argv);
        // A signal that asks the process to end during the report lets it finish first.
        orvel::signal_scope const signals(ut::runtime_config::catch_sys_errors(), true);
        ut::framework::run(ut::invalid_unit_id, true);
        return ut::ut_detail::finish_program();
    } catch (ut::setup_error const& ex) {
        std::cerr << "Orvel.Test setup error: " << ex.what() << std::endl;
        return ut::ut_detail::internal_error_code;
    } catch (std::logic_error const& ex) {
        return ut::ut_detail::internal_error(ex.what());
    } catch (...) {
        return ut::ut_detail::internal_error("unknown reason");
    }
}

#endif
