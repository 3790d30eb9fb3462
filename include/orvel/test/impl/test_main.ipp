#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/test_main.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <string>

// The body of the one test case: runs test_main and checks that it returned exit_success.
struct test_main_caller {
    test_main_caller(int argc, char** argv) : saved_argc(argc), saved_argv(argv) {}

    orvel::unit_test::ut_detail::unused operator()() {
        int const test_main_result = test_main(saved_argc, saved_argv);

        // The adapter's check names this fixed place, whatever directory the library was built in.
        orvel::wrap_stringstream description;
        description << "test_main_result == 0 || test_main_result == orvel::exit_success";
        constexpr orvel::unit_test::ut_detail::fixed_place_data place =
            orvel::unit_test::ut_detail::fixed_place_of(
                orvel::unit_test::ut_detail::fixed_place::test_main_result_check);
        orvel::test_tools::tt_detail::check_impl(
            test_main_result == orvel::exit_success, description, place.file, place.line,
            orvel::test_tools::tt_detail::tl_check, orvel::test_tools::tt_detail::ct_condition, 0);
        return orvel::unit_test::ut_detail::unused();
    }

    int saved_argc;
    char** saved_argv;
};

// A program made only of self-registering cases has no test_main: the reference is weak, so that
// the program still links, and the tree then holds only the registered cases.
int test_main(int argc, char** argv) __attribute__((weak));

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;

    test_suite* const master = new test_suite(ut_detail::master_suite_name());
    if (&test_main != nullptr) {
        callback0<ut_detail::unused> const body = test_main_caller(argc, argv);
        std::string const name = ut_detail::normalize_test_case_name("test_main_caller( argc, argv )");
        master->add(new test_case(name, body), 0, 0);
    } else {
        runtime_config::arguments_unread();
        run_control::registered_cases_only();
    }
    return master;
}
