// A test program whose tree hook runs into the framework's own errors; the first argument picks
// which one. Every error must end the program through main's handler, before any test runs.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstring>
#include <stdexcept>

namespace {

void empty_body() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Errors");
    test_case* const tc = new test_case("registered", empty_body);
    master->add(tc);
    char const* const which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "case_twice") == 0)
        framework::register_test_unit(tc);
    else if (std::strcmp(which, "suite_twice") == 0)
        framework::register_test_unit(master);
    else if (std::strcmp(which, "wrong_type") == 0)
        framework::get<test_suite>(tc->identifier);
    else if (std::strcmp(which, "run_before_init") == 0)
        framework::run(invalid_unit_id, true);
    else if (std::strcmp(which, "runtime_error") == 0)
        throw std::runtime_error("not a framework error");
    else if (std::strcmp(which, "int") == 0)
        throw 42;
    return master;
}
