// Failed checks whose value printer throws: the failure is counted before the exception leaves the
// check, so the case fails even when the exception is one that ends a case silently.
#include "tools_program.hpp"

#include <ostream>
#include <stdexcept>

namespace {

struct fragile {
    bool aborts;
    bool operator==(fragile const&) const { return false; }
};

std::ostream& operator<<(std::ostream& os, fragile const& f) {
    if (f.aborts)
        throw orvel::execution_aborted();
    (void)os;
    throw std::runtime_error("printer broke");
}

void printer_throws_an_exception() {
    ORVEL_CHECK_EQUAL(fragile{false}, fragile{false});
    ORVEL_ERROR("not reached");
}

void printer_ends_the_case() {
    ORVEL_CHECK_EQUAL(fragile{true}, fragile{true});
    ORVEL_ERROR("not reached");
}

void message_printer_ends_the_case() {
    ORVEL_CHECK_MESSAGE(false, "value " << fragile{true});
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("printer_throws", {
                                                           {"printer_throws_an_exception", printer_throws_an_exception},
                                                           {"printer_ends_the_case", printer_ends_the_case},
                                                           {"message_printer_ends_the_case", message_printer_ends_the_case},
                                                       });
}
