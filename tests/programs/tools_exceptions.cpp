// Exception checks at the three levels: the expected exception, another one, none at all, and
// a failed critical check inside the checked statement.
#include "tools_program.hpp"

#include <stdexcept>
#include <string>

namespace {

// The cases run the throw, exception-predicate and no-throw macros over throw_range, whose int
// argument decides whether std::out_of_range is thrown. The warn and check cases loop over passing
// and failing codes, since a failure there does not end the body. Each require case puts a passing
// line first and a failing one second, and the ORVEL_ERROR after it shows up if control ever goes
// on. The last function hands the bodies to make_suite in the order they are to appear.
struct not_a_std_exception {};

void throw_range(int code) {
    if (code != 0)
        throw std::out_of_range("code " + std::to_string(code));
}

// Compares with the exact text throw_range builds, so the two must change together: code 2 gives
// the right type but "code 2", which is refused.
bool is_code_1(std::out_of_range const& e) {
    return std::string(e.what()) == "code 1";
}

// The throwing code comes first. The no-throw loops use 1 - code, turning 1, 0 into 0, 1, so they
// too pass first and fail second.
int const codes[] = {1, 0};

void warn_level() {
    for (int code : codes)
        ORVEL_WARN_THROW(throw_range(code), std::out_of_range);
    for (int code : codes)
        ORVEL_WARN_EXCEPTION(throw_range(code), std::out_of_range, is_code_1);
    for (int code : codes)
        ORVEL_WARN_NO_THROW(throw_range(1 - code));
}

void check_level() {
    for (int code : codes)
        ORVEL_CHECK_THROW(throw_range(code), std::out_of_range);
    ORVEL_CHECK_THROW(throw_range(1), std::logic_error);
    // Three outcomes: 1 is accepted, 2 throws the right type but is refused by is_code_1, and 0
    // throws nothing.
    for (int code : {1, 2, 0})
        ORVEL_CHECK_EXCEPTION(throw_range(code), std::out_of_range, is_code_1);
    for (int code : codes)
        ORVEL_CHECK_NO_THROW(throw_range(1 - code));
    ORVEL_CHECK_NO_THROW(throw not_a_std_exception());
    // One line: compilers differ in the line they give a macro call spread over several.
    ORVEL_CHECK_NO_THROW({ int x = 1; x += 2; throw_range(x); });
}

void another_exception_escapes_the_check() {
    ORVEL_CHECK_THROW(throw std::runtime_error("not a range error"), std::out_of_range);
    ORVEL_ERROR("not reached");
}

void require_inside_no_throw_ends_the_case() {
    // codes[1] is 0, so the inner check fails. The outer macro must let that critical failure
    // through for the next line to stay unreached.
    ORVEL_CHECK_NO_THROW(ORVEL_REQUIRE(codes[1] == 1));
    ORVEL_ERROR("not reached");
}

void require_throw() {
    ORVEL_REQUIRE_THROW(throw_range(1), std::out_of_range);
    ORVEL_REQUIRE_THROW(throw_range(0), std::out_of_range);
    ORVEL_ERROR("not reached");
}

void require_exception() {
    ORVEL_REQUIRE_EXCEPTION(throw_range(1), std::out_of_range, is_code_1);
    ORVEL_REQUIRE_EXCEPTION(throw_range(2), std::out_of_range, is_code_1);
    ORVEL_ERROR("not reached");
}

void require_no_throw() {
    ORVEL_REQUIRE_NO_THROW(throw_range(0));
    ORVEL_REQUIRE_NO_THROW(throw_range(3));
    ORVEL_ERROR("not reached");
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite(
        "exceptions", {
                          {"warn_level", warn_level},
                          {"check_level", check_level},
                          {"another_exception_escapes_the_check", another_exception_escapes_the_check},
                          {"require_inside_no_throw_ends_the_case", require_inside_no_throw_ends_the_case},
                          {"require_throw", require_throw},
                          {"require_exception", require_exception},
                          {"require_no_throw", require_no_throw},
                      });
}
