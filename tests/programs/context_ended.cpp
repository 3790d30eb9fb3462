// The ORVEL_CONTEXT scopes open where an exception, a signal or a time-out ends a test case are
// shown with its report; a scope left by an exception that the body caught is not; a scope whose
// own text faults while the signal's report is made is cut short without ending the program.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <csignal>
#include <stdexcept>
#include <string>

namespace {

int volatile s_spin = 1;

void exception_in_nested_scopes() {
    int const row = 3;
    ORVEL_CONTEXT("row " << row);
    {
        ORVEL_CONTEXT("column " << row + 1);
        throw std::runtime_error("cell out of range");
    }
}

void exception_from_a_called_function() {
    std::string const file = "table.csv";
    ORVEL_CONTEXT("reading " << file);
    auto const parse = [](int line) {
        ORVEL_CONTEXT("line " << line);
        if (line == 2)
            throw std::invalid_argument("not a number");
    };
    for (int line = 1; line <= 3; ++line)
        parse(line);
}

void scope_left_by_a_caught_exception_is_not_shown() {
    try {
        ORVEL_CONTEXT("left by a caught exception");
        throw 1;
    } catch (int) {
    }
    ORVEL_CONTEXT("open when the case ended");
    throw std::runtime_error("the one that ends the case");
}

void signal_in_a_scope() {
    ORVEL_CONTEXT("before the signal");
    std::raise(SIGFPE);
}

int faulting_text() {
    std::raise(SIGSEGV);
    return 0;
}

void context_whose_text_faults() {
    ORVEL_CONTEXT("a scope around it");
    ORVEL_CONTEXT("a text that faults: " << faulting_text());
    std::raise(SIGFPE);
}

void time_out_in_a_scope() {
    ORVEL_CONTEXT("waiting for the spin to end");
    while (s_spin != 0) {
    }
}

void case_after_them_shows_no_context() { throw std::runtime_error("no scope"); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Ended");
    master->add(new test_case("exception_in_nested_scopes", exception_in_nested_scopes));
    master->add(new test_case("exception_from_a_called_function", exception_from_a_called_function));
    master->add(new test_case("scope_left_by_a_caught_exception_is_not_shown",
                              scope_left_by_a_caught_exception_is_not_shown));
    master->add(new test_case("signal_in_a_scope", signal_in_a_scope));
    master->add(new test_case("context_whose_text_faults", context_whose_text_faults));
    master->add(new test_case("time_out_in_a_scope", time_out_in_a_scope), 0, 1);
    master->add(new test_case("case_after_them_shows_no_context", case_after_them_shows_no_context));
    return master;
}
