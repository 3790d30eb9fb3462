// The exception checks that catch any exception, one type, or one text: each with the right
// exception, another one and none at all, at the three levels; a registered translator for a type
// that does not derive from std::exception, in a check and for an exception that ends a case.
#include "tools_program.hpp"

#include <orvel/test/exception_translator.hpp>

#include <stdexcept>
#include <string>

// Declared ahead because a case uses it before its definition, which follows the unnamed
// namespace.
bool expected_false();

namespace store {

// Has no base class, so a handler for std::exception does not catch it; its text comes from the
// translator registered in init_unit_test_suite.
struct disk_error {
    int code;
};

// The counterpart of disk_error: no translator is registered for it, so the checks meet an
// exception without a text.
struct untranslated {};

} // namespace store

namespace {

using store::disk_error;
using store::untranslated;

void throw_range() { throw std::out_of_range("index 7"); }
void throw_runtime() { throw std::runtime_error("not a range error"); }
void throw_disk() { throw disk_error{28}; }
void throw_untranslated() { throw untranslated(); }
void throw_nothing() {}

void throws_any() {
    ORVEL_CHECK_THROWS(throw_range());
    // Any type will do here, even one with neither a standard base nor a translator.
    ORVEL_CHECK_THROWS(throw_untranslated());
    ORVEL_CHECK_THROWS(throw_nothing());
    ORVEL_WARN_THROWS(throw_nothing());
}

void throws_as() {
    ORVEL_CHECK_THROWS_AS(throw_range(), std::out_of_range);
    // std::out_of_range derives from std::logic_error, so a handler for the base type catches it
    // too.
    ORVEL_CHECK_THROWS_AS(throw_range(), std::logic_error);
    ORVEL_CHECK_THROWS_AS(throw_runtime(), std::out_of_range);
    // The wrong type in three kinds: a standard exception above, one with a translator here, and
    // one without on the next line.
    ORVEL_CHECK_THROWS_AS(throw_disk(), std::out_of_range);
    ORVEL_CHECK_THROWS_AS(throw_untranslated(), std::out_of_range);
    ORVEL_CHECK_THROWS_AS(throw_nothing(), std::out_of_range);
    ORVEL_WARN_THROWS_AS(throw_runtime(), std::out_of_range);
}

void throws_with() {
    std::string const expected = "index 7";
    ORVEL_CHECK_THROWS_WITH(throw_range(), "index 7");
    ORVEL_CHECK_THROWS_WITH(throw_range(), expected);
    ORVEL_CHECK_THROWS_WITH(throw_runtime(), "index 7");
    // The thrown object carries only the code 28; the text compared is the one the translator
    // builds from it.
    ORVEL_CHECK_THROWS_WITH(throw_disk(), "disk error 28");
    ORVEL_CHECK_THROWS_WITH(throw_untranslated(), "index 7");
    ORVEL_CHECK_THROWS_WITH(throw_nothing(), "index 7");
    // The thrown string is itself the text, with no what() to ask.
    ORVEL_CHECK_THROWS_WITH(throw std::string("a std::string"), "a std::string");
    ORVEL_WARN_THROWS_WITH(throw_range(), "\"quoted\"");
}

void require_throws_ends_the_case() {
    ORVEL_REQUIRE_THROWS(throw_range());
    // The require before it is met and lets the body go on; this one sees no exception and ends
    // the case.
    ORVEL_REQUIRE_THROWS(throw_nothing());
    ORVEL_ERROR("not reached");
}

void require_throws_as_ends_the_case() {
    ORVEL_REQUIRE_THROWS_AS(throw_range(), std::out_of_range);
    ORVEL_REQUIRE_THROWS_AS(throw_runtime(), std::out_of_range);
    ORVEL_ERROR("not reached");
}

void require_throws_with_ends_the_case() {
    ORVEL_REQUIRE_THROWS_WITH(throw_range(), "index 7");
    ORVEL_REQUIRE_THROWS_WITH(throw_range(), "index 8");
    ORVEL_ERROR("not reached");
}

void require_inside_throws_ends_the_case() {
    // The check accepts any exception, yet a require failing inside its expression must still end
    // the case and not pass for the expected throw; otherwise the error below would be logged.
    ORVEL_CHECK_THROWS(ORVEL_REQUIRE(expected_false()));
    ORVEL_ERROR("not reached");
}

// Thrown outside any check, so the exception leaves the body and the translator has to serve the
// report of the case itself.
void translated_exception_ends_the_case() { throw_disk(); }

void untranslated_exception_ends_the_case() { throw_untranslated(); }

} // namespace

bool expected_false() { return false; }

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    // Registered before the suite is returned, so it is in place when the cases run; a disk_error
    // with code 28 becomes "disk error 28".
    orvel::register_exception_translator<disk_error>(
        [](disk_error const& e) { return "disk error " + std::to_string(e.code); });
    return tools_program::make_suite(
        "throws", {
                      {"throws_any", throws_any},
                      {"throws_as", throws_as},
                      {"throws_with", throws_with},
                      {"require_throws_ends_the_case", require_throws_ends_the_case},
                      {"require_throws_as_ends_the_case", require_throws_as_ends_the_case},
                      {"require_throws_with_ends_the_case", require_throws_with_ends_the_case},
                      {"require_inside_throws_ends_the_case", require_inside_throws_ends_the_case},
                      {"translated_exception_ends_the_case", translated_exception_ends_the_case},
                      {"untranslated_exception_ends_the_case", untranslated_exception_ends_the_case},
                  });
}
