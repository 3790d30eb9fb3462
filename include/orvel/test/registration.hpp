#ifndef ORVEL_TEST_REGISTRATION_HPP
#define ORVEL_TEST_REGISTRATION_HPP

// Test cases and suites that register themselves where they are written:
//
//   ORVEL_TEST_SUITE(name, decorators...)            ... ORVEL_TEST_SUITE_END()
//   ORVEL_TEST_SUITE_FIXTURE(name, Fixture, decorators...) ... ORVEL_TEST_SUITE_END()
//   ORVEL_TEST_CASE(name, decorators...) { body }
//   ORVEL_TEST_CASE_FIXTURE(name, Fixture, decorators...) { body }
//   ORVEL_TEST_CASE_TEMPLATE(name, T, Types...) { body }
//   ORVEL_TEST_CASE_DATA(name, sample, data set, decorators...) { body }   (<orvel/test/data.hpp>)
//   ORVEL_TEST_PROGRAM("name")
//
// Everything a macro declares is in an anonymous namespace, so that equal names in different
// translation units never meet. Each macro leaves a record during static initialisation: a plain case's
// goes to the registry, into the place where its case will be made, and the others, with static storage,
// link themselves into one list. framework::init turns the records into test units, in the order they
// were written within each translation unit, once the program's tree hook has returned. A
// suite is a namespace of its own for every opening, so the same suite may be opened again, later in the file
// or in another file: openings with the same name in the same enclosing suite make one suite.

#include <orvel/test/detail/registration_records.hpp>
#include <orvel/test/detail/unique_name.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {

// A listener derives from it: #include <orvel/test/test_observer.hpp> (which <orvel/test.hpp> does).
class test_observer;

// Decorators, given after the name to the case and suite macros.
// The time limit of a case, in seconds; on a suite, the limit of each of its cases that has none.
constexpr ut_detail::decoration timeout(unsigned int seconds) {
    return {ut_detail::decoration_timeout, seconds, nullptr};
}
// The number of failed assertions the unit is expected to produce.
constexpr ut_detail::decoration expected_failures(unsigned long count) {
    return {ut_detail::decoration_expected_failures, count, nullptr};
}
// A unit that must have passed before this one runs, by its path from the master suite's members
// down ("suite/case"), as --list_content=paths writes it.
constexpr ut_detail::decoration depends_on(char const* path) {
    return {ut_detail::decoration_prerequisite, 0, path};
}
// A label that a selection can name (--run_test=@label).
constexpr ut_detail::decoration label(char const* text) { return {ut_detail::decoration_label, 0, text}; }
// Registered, listed and reported as skipped; runs only when a selection names it.
constexpr ut_detail::decoration disabled() { return {ut_detail::decoration_disabled, 0, nullptr}; }

// A list of types, named once and given to several ORVEL_TEST_CASE_TEMPLATE_LIST cases.
template <typename... Types>
struct type_list {};

} // namespace unit_test
} // namespace orvel

// What a case or suite written at namespace scope outside every suite belongs to.
namespace orvel_test_suite_scope {
constexpr ::orvel::unit_test::ut_detail::registration const* opening = nullptr;
using fixture = ::orvel::unit_test::ut_detail::no_fixture;
} // namespace orvel_test_suite_scope

// The first argument, and the decorators after the first (always at least one argument for the
// "..." so that no compiler complains of an empty one).
#define ORVEL_TEST_FIRST_(first, ...) first
#define ORVEL_TEST_REST_(first, ...) __VA_ARGS__
#define ORVEL_TEST_DECORATIONS_(...)                                                                         \
    ORVEL_TEST_REST_(__VA_ARGS__, ::orvel::unit_test::ut_detail::declared_at(__FILE__, __LINE__),            \
                     ::orvel::unit_test::ut_detail::decorations_end)
// A plain case's decorators, without its place, which its record holds; the list it is given is
// none (null) when the case has no decorators.
#define ORVEL_TEST_CASE_DECORATIONS_(...)                                                                    \
    ORVEL_TEST_REST_(__VA_ARGS__, ::orvel::unit_test::ut_detail::decorations_end)
#define ORVEL_TEST_GIVEN_DECORATIONS_(list)                                                                  \
    (sizeof(list) == sizeof(::orvel::unit_test::ut_detail::decoration) ? nullptr : list)

// The name a macro was given, spelled out: "name" for an identifier, "\"a name\"" for a string.
// The first thing each macro declares checks it, so that the first error says what a name must be.
#define ORVEL_TEST_CHECK_NAME_(name, macro)                                                                  \
    static_assert(::orvel::unit_test::ut_detail::is_unit_name(#name),                                        \
                  macro ": a name is an identifier or a non-empty string literal, as in (empty_input) or "   \
                        "(\"empty input\")")

#define ORVEL_TEST_CASE_DEFINE_(id, name, fixture_type, name_macro, macro, ...)                              \
    ORVEL_TEST_CHECK_NAME_(name, name_macro);                                                                \
    namespace {                                                                                              \
    struct ORVEL_TEST_JOIN_(orvel_test_case_, id) : fixture_type {                                           \
        void orvel_test_body();                                                                              \
        static void orvel_test_run();                                                                        \
    };                                                                                                       \
    static_assert(::orvel::unit_test::ut_detail::is_fixture_usable<fixture_type>::value, macro               \
                  ": the fixture has no default constructor; it is made before the body of each case");      \
    void ORVEL_TEST_JOIN_(orvel_test_case_, id)::orvel_test_run() {                                          \
        ORVEL_TEST_JOIN_(orvel_test_case_, id) body_owner;                                                   \
        body_owner.orvel_test_body();                                                                        \
    }                                                                                                        \
    static ::orvel::unit_test::ut_detail::decoration const ORVEL_TEST_JOIN_(orvel_test_decorations_,         \
                                                                            id)[] = {__VA_ARGS__};           \
    static ::orvel::unit_test::ut_detail::case_registration const                                            \
        ORVEL_TEST_JOIN_(orvel_test_registration_,                                                           \
                         id)(#name, sizeof(#name) - 1, orvel_test_suite_scope::opening,                      \
                             ORVEL_TEST_GIVEN_DECORATIONS_(ORVEL_TEST_JOIN_(orvel_test_decorations_, id)),   \
                             &ORVEL_TEST_JOIN_(orvel_test_case_, id)::orvel_test_run, __FILE__, __LINE__);   \
    }                                                                                                        \
    void ORVEL_TEST_JOIN_(orvel_test_case_, id)::orvel_test_body()
#define ORVEL_TEST_CASE_I_(id, name, fixture_type, name_macro, macro, ...)                                   \
    ORVEL_TEST_CASE_DEFINE_(id, name, fixture_type, name_macro, macro, __VA_ARGS__)

// A test case in the enclosing suite; its body follows in braces.
#define ORVEL_TEST_CASE(...)                                                                                 \
    ORVEL_TEST_CASE_I_(ORVEL_TEST_ID_, ORVEL_TEST_FIRST_(__VA_ARGS__, ~), orvel_test_suite_scope::fixture,   \
                       "ORVEL_TEST_CASE", "ORVEL_TEST_CASE (in an ORVEL_TEST_SUITE_FIXTURE)",                \
                       ORVEL_TEST_CASE_DECORATIONS_(__VA_ARGS__))

// A test case whose body is a member function of a class derived from Fixture: made before the
// body (set-up), destroyed after it (tear-down).
#define ORVEL_TEST_CASE_FIXTURE(name, ...)                                                                   \
    ORVEL_TEST_CASE_I_(ORVEL_TEST_ID_, name, ORVEL_TEST_FIRST_(__VA_ARGS__, ~), "ORVEL_TEST_CASE_FIXTURE",   \
                       "ORVEL_TEST_CASE_FIXTURE", ORVEL_TEST_CASE_DECORATIONS_(__VA_ARGS__))

#define ORVEL_TEST_SUITE_OPEN_(space, name, fixture_type, ...)                                               \
    ORVEL_TEST_CHECK_NAME_(name, "ORVEL_TEST_SUITE");                                                        \
    namespace {                                                                                              \
    namespace space {                                                                                        \
    static ::orvel::unit_test::ut_detail::decoration const orvel_test_decorations[] = {__VA_ARGS__};         \
    static ::orvel::unit_test::ut_detail::suite_registration                                                 \
        orvel_test_opening(#name, orvel_test_suite_scope::opening, orvel_test_decorations);                  \
    using orvel_test_suite_fixture = fixture_type;                                                           \
    namespace orvel_test_suite_scope {                                                                       \
    constexpr ::orvel::unit_test::ut_detail::registration const* opening = &orvel_test_opening;              \
    using fixture = orvel_test_suite_fixture;                                                                \
    }
#define ORVEL_TEST_SUITE_OPEN_I_(space, name, fixture_type, ...)                                             \
    ORVEL_TEST_SUITE_OPEN_(space, name, fixture_type, __VA_ARGS__)

// Opens a suite; ORVEL_TEST_SUITE_END() closes it. A suite inside another nests; a nested suite
// gives its cases the fixture of the suite around it, if any.
#define ORVEL_TEST_SUITE(...)                                                                                \
    ORVEL_TEST_SUITE_OPEN_I_(ORVEL_TEST_UNIQUE_(orvel_test_suite_), ORVEL_TEST_FIRST_(__VA_ARGS__, ~),       \
                             orvel_test_suite_scope::fixture, ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

// Opens a suite every case of which has Fixture, as ORVEL_TEST_CASE_FIXTURE gives it.
#define ORVEL_TEST_SUITE_FIXTURE(name, ...)                                                                  \
    ORVEL_TEST_SUITE_OPEN_I_(ORVEL_TEST_UNIQUE_(orvel_test_suite_), name, ORVEL_TEST_FIRST_(__VA_ARGS__, ~), \
                             ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

#define ORVEL_TEST_SUITE_END()                                                                               \
    }                                                                                                        \
    }

// One test case per type of the list, named name<TYPE>; in the body, T is the type.
#define ORVEL_TEST_CASE_TEMPLATE(name, T, ...)                                                               \
    ORVEL_TEST_CASE_TEMPLATE_I_(ORVEL_TEST_ID_, name, T, __VA_ARGS__)
#define ORVEL_TEST_CASE_TEMPLATE_I_(id, name, T, ...) ORVEL_TEST_CASE_TEMPLATE_(id, name, T, __VA_ARGS__)
#define ORVEL_TEST_CASE_TEMPLATE_(id, name, T, ...)                                                          \
    ORVEL_TEST_CHECK_NAME_(name, "ORVEL_TEST_CASE_TEMPLATE");                                                \
    namespace {                                                                                              \
    template <typename T>                                                                                    \
    struct ORVEL_TEST_JOIN_(orvel_test_case_, id) : orvel_test_suite_scope::fixture {                        \
        void orvel_test_body();                                                                              \
    };                                                                                                       \
    static ::orvel::unit_test::ut_detail::decoration const ORVEL_TEST_JOIN_(orvel_test_decorations_,         \
                                                                            id)[] = {                        \
        ::orvel::unit_test::ut_detail::declared_at(__FILE__, __LINE__),                                      \
        ::orvel::unit_test::ut_detail::decorations_end};                                                     \
    static ::orvel::unit_test::ut_detail::template_case_registration<ORVEL_TEST_JOIN_(orvel_test_case_, id), \
                                                                     __VA_ARGS__>                            \
        ORVEL_TEST_JOIN_(orvel_test_registration_, id)(#name, orvel_test_suite_scope::opening,               \
                                                       ORVEL_TEST_JOIN_(orvel_test_decorations_, id));       \
    }                                                                                                        \
    template <typename T>                                                                                    \
    void ORVEL_TEST_JOIN_(orvel_test_case_, id)<T>::orvel_test_body()

// One test case per type of a named list (a type_list or std::tuple alias), named name<TYPE>; in the
// body, T is the type. Decorators may follow the list.
#define ORVEL_TEST_CASE_TEMPLATE_LIST(name, T, ...)                                                          \
    ORVEL_TEST_CASE_TEMPLATE_LIST_I_(ORVEL_TEST_ID_, name, T, orvel_test_suite_scope::fixture,               \
                                     "ORVEL_TEST_CASE_TEMPLATE_LIST", ORVEL_TEST_FIRST_(__VA_ARGS__, ~),     \
                                     ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

// The same, with a fixture that depends on the type: the body is a member of a class derived from
// Fixture<T>, whose members it names through this->.
#define ORVEL_TEST_CASE_TEMPLATE_FIXTURE(name, T, list, ...)                                                 \
    ORVEL_TEST_CASE_TEMPLATE_LIST_I_(ORVEL_TEST_ID_, name, T, ORVEL_TEST_FIRST_(__VA_ARGS__, ~) < T >,       \
                                     "ORVEL_TEST_CASE_TEMPLATE_FIXTURE", list,                               \
                                     ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

#define ORVEL_TEST_CASE_TEMPLATE_LIST_I_(id, name, T, base, macro, list, ...)                                \
    ORVEL_TEST_CASE_TEMPLATE_LIST_(id, name, T, base, macro, list, __VA_ARGS__)
#define ORVEL_TEST_CASE_TEMPLATE_LIST_(id, name, T, base, macro, list, ...)                                  \
    ORVEL_TEST_CHECK_NAME_(name, macro);                                                                     \
    namespace {                                                                                              \
    template <typename T>                                                                                    \
    struct ORVEL_TEST_JOIN_(orvel_test_case_, id) : base {                                                   \
        void orvel_test_body();                                                                              \
    };                                                                                                       \
    static ::orvel::unit_test::ut_detail::decoration const ORVEL_TEST_JOIN_(orvel_test_decorations_,         \
                                                                            id)[] = {__VA_ARGS__};           \
    static ::orvel::unit_test::ut_detail::list_registration<ORVEL_TEST_JOIN_(orvel_test_case_, id),          \
                                                            list>::type                                      \
        ORVEL_TEST_JOIN_(orvel_test_registration_, id)(#name, orvel_test_suite_scope::opening,               \
                                                       ORVEL_TEST_JOIN_(orvel_test_decorations_, id));       \
    }                                                                                                        \
    template <typename T>                                                                                    \
    void ORVEL_TEST_JOIN_(orvel_test_case_, id)<T>::orvel_test_body()

// The data cases are declared by <orvel/test/data.hpp>, which replaces these two; without it, they
// stop with the header's name.
#define ORVEL_TEST_CASE_DATA(name, sample, ...)                                                              \
    ORVEL_TEST_DATA_WITHOUT_HEADER_("ORVEL_TEST_CASE_DATA", sample)
#define ORVEL_TEST_CASE_DATA_FIXTURE(name, Fixture, sample, ...)                                             \
    ORVEL_TEST_DATA_WITHOUT_HEADER_("ORVEL_TEST_CASE_DATA_FIXTURE", sample)
#define ORVEL_TEST_DATA_WITHOUT_HEADER_(macro, sample)                                                       \
    static_assert(sizeof(macro) == 0, macro ": the data cases need #include <orvel/test/data.hpp>");         \
    template <typename orvel_test_sample_type>                                                               \
    void ORVEL_TEST_UNIQUE_(orvel_test_data_case_)(orvel_test_sample_type const& sample)

// Cases in a static library: the linker takes an object file out of an archive only for a symbol
// the program needs, and nothing needs a file that holds only cases. A file of the library that
// holds ORVEL_TEST_LINK_ANCHOR(name) is taken, with its cases, into every program that holds
// ORVEL_TEST_USE_LINK_ANCHOR(name). Both at global scope; the name is an identifier.
#define ORVEL_TEST_LINK_ANCHOR(name)                                                                         \
    int orvel_test_link_anchor_##name() { return 0; }                                                        \
    static_assert(true, "")
#define ORVEL_TEST_USE_LINK_ANCHOR(name)                                                                     \
    int orvel_test_link_anchor_##name();                                                                     \
    [[maybe_unused]] static int const orvel_test_link_anchor_use_##name = orvel_test_link_anchor_##name()

// An observer of every run of the program, made during static initialisation and registered after
// the library's own observers (so that the results collector's records are up to date when it is
// told of an event). Type derives from orvel::unit_test::test_observer.
#define ORVEL_TEST_LISTENER(type)                                                                            \
    namespace {                                                                                              \
    ::orvel::unit_test::ut_detail::listener_of<type> ORVEL_TEST_UNIQUE_(orvel_test_listener_);               \
    }                                                                                                        \
    static_assert(true, "")

// A fixture of the whole program: made before the first test case runs and destroyed after the
// last, once; a failure in either is reported for the master suite. At namespace scope.
#define ORVEL_TEST_PROGRAM_FIXTURE(type)                                                                     \
    ORVEL_TEST_SHARED_FIXTURE_(type, nullptr, "ORVEL_TEST_PROGRAM_FIXTURE")

// Inside ORVEL_TEST_SUITE ... ORVEL_TEST_SUITE_END: a fixture of the suite, made once before its first
// case and destroyed after its last, however many openings the suite has.
#define ORVEL_TEST_SUITE_SHARED_FIXTURE(type)                                                                \
    ORVEL_TEST_SHARED_FIXTURE_(type, orvel_test_suite_scope::opening, "ORVEL_TEST_SUITE_SHARED_FIXTURE")

#define ORVEL_TEST_SHARED_FIXTURE_(type, enclosing, macro)                                                   \
    static_assert(::orvel::test_tools::tt_detail::is_default_constructible_v<type>,                          \
                  macro ": the fixture has no default constructor; it is made once, before the first case"); \
    namespace {                                                                                              \
    ::orvel::unit_test::ut_detail::shared_fixture_registration ORVEL_TEST_UNIQUE_(                           \
        orvel_test_shared_fixture_)(#type, enclosing,                                                        \
                                    &::orvel::unit_test::ut_detail::make_shared_fixture<type>,               \
                                    &::orvel::unit_test::ut_detail::destroy_shared_fixture<type>);           \
    }                                                                                                        \
    static_assert(true, "")

// Names the master suite of the program; at most once per program.
#define ORVEL_TEST_PROGRAM(name)                                                                             \
    extern ::orvel::unit_test::ut_detail::program_name const orvel_test_program_name;                        \
    ::orvel::unit_test::ut_detail::program_name const orvel_test_program_name(name)

#endif
