#ifndef ORVEL_TEST_DETAIL_REGISTRATION_RECORDS_HPP
#define ORVEL_TEST_DETAIL_REGISTRATION_RECORDS_HPP

// The records the registration macros of <orvel/test/registration.hpp> leave: the decorations of a
// unit, and one record per macro that links itself into a list during static initialisation and
// becomes units when framework::init builds the tree. Part of <orvel/test/registration.hpp>.

#include <orvel/test/detail/traits.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>
#include <typeinfo>

namespace orvel {
namespace unit_test {

class test_observer;

namespace ut_detail {

enum decoration_kind {
    decoration_end,
    decoration_timeout,
    decoration_expected_failures,
    decoration_prerequisite,
    decoration_label,
    decoration_disabled,
    decoration_place
};

// One decorator of a case or suite; a list of them ends with decorations_end.
struct decoration {
    decoration_kind kind;
    unsigned long number;
    char const* text;
};

constexpr decoration decorations_end = {decoration_end, 0, nullptr};

// Where a unit is declared; the macros add it after the decorators.
constexpr decoration declared_at(char const* file, unsigned long line) {
    return {decoration_place, line, file};
}

class unit_maker;

// The record a registration macro leaves, except a plain case's (case_record). It links itself
// into the list of records when it is constructed; the list is read once, when the tree is built.
class registration {
public:
    registration(registration const&) = delete;
    registration& operator=(registration const&) = delete;

    // Makes the record's units, members of the suite the maker is given.
    virtual void make_units(unit_maker& maker) const = 0;

    char const* const name;
    registration const* const suite;
    decoration const* const decorations;
    registration* next;
    // The number of plain cases recorded before this record, which places it among them.
    std::size_t const cases_before;

protected:
    registration(char const* unit_name, registration const* enclosing, decoration const* unit_decorations);
    ~registration() = default;
};

// ORVEL_TEST_SUITE: makes the suite, or finds it when an earlier opening made it.
class suite_registration final : public registration {
public:
    suite_registration(char const* unit_name, registration const* enclosing,
                       decoration const* unit_decorations)
        : registration(unit_name, enclosing, unit_decorations) {}
    void make_units(unit_maker& maker) const override;
};

// A plain case (ORVEL_TEST_CASE, ORVEL_TEST_CASE_FIXTURE) as the registry keeps it: its name as
// the macro spelled it, its suite's opening, its decorators (null when it has none), the function
// that runs its body and where it is declared.
struct case_record {
    char const* name;
    std::size_t name_length;
    registration const* suite;
    decoration const* decorations;
    void (*run)();
    char const* file;
    unsigned long line;
};

// Hands a plain case's record to the registry, which keeps it in the place where the case will be
// made. The object holds nothing, so that the cases of a program leave no static storage to be
// written, and no address to be relocated, before main.
class case_registration {
public:
    case_registration(char const* unit_name, std::size_t name_length, registration const* enclosing,
                      decoration const* unit_decorations, void (*case_run)(), char const* file,
                      unsigned long line);
};

class shared_fixture_registration;

// Builds the units of the registrations; only the library makes one. Each operation makes units
// named after the registration it is working on.
class unit_maker {
public:
    // The suite of an opening, or the one an earlier opening of the same name made.
    virtual void add_suite() = 0;
    // A case named name<TYPE>, TYPE the readable form of the mangled name.
    virtual void add_type_case(char const* mangled_type_name, void (*run)()) = 0;
    // A case named name[index] whose body calls run(context, index); with columns, a sample of a
    // product of two data sets, named name[row,column] (index / columns, index % columns).
    virtual void add_sample_case(std::size_t index, std::size_t columns,
                                 void (*run)(void const*, std::size_t), void const* context) = 0;
    // A fixture made once for the suite the registration belongs to.
    virtual void add_shared_fixture(shared_fixture_registration const& fixture) = 0;

protected:
    ~unit_maker() = default;
};

// ORVEL_TEST_PROGRAM_FIXTURE and ORVEL_TEST_SUITE_SHARED_FIXTURE: a fixture made before the first
// case of its suite and destroyed after the last.
class shared_fixture_registration final : public registration {
public:
    shared_fixture_registration(char const* type_name, registration const* enclosing, void* (*make_fixture)(),
                                void (*destroy_fixture)(void*))
        : registration(type_name, enclosing, &decorations_end), make(make_fixture), destroy(destroy_fixture) {
    }
    void make_units(unit_maker& maker) const override;

    void* (*const make)();
    void (*const destroy)(void*);
};

template <typename Fixture>
void* make_shared_fixture() {
    return new Fixture;
}
template <typename Fixture>
void destroy_shared_fixture(void* fixture) {
    delete static_cast<Fixture*>(fixture);
}

template <template <typename> class Case, typename T>
void run_template_case() {
    Case<T> body_owner;
    body_owner.orvel_test_body();
}

// ORVEL_TEST_CASE_TEMPLATE: one case per type, named name<TYPE>.
template <template <typename> class Case, typename... Types>
class template_case_registration final : public registration {
public:
    template_case_registration(char const* unit_name, registration const* enclosing,
                               decoration const* unit_decorations = &decorations_end)
        : registration(unit_name, enclosing, unit_decorations) {}
    void make_units(unit_maker& maker) const override {
        int const made[] = {
            0, (maker.add_type_case(typeid(Types).name(), &run_template_case<Case, Types>), 0)...};
        static_cast<void>(made);
    }
};

// ORVEL_TEST_CASE_TEMPLATE_LIST: the registration for the types of a list, any template of types
// (orvel::unit_test::type_list, std::tuple).
template <template <typename> class Case, typename List>
struct list_registration {
    static_assert(sizeof(List) == 0,
                  "ORVEL_TEST_CASE_TEMPLATE_LIST: the list must be a template of types, such as "
                  "orvel::unit_test::type_list<int, long> or std::tuple<int, long>");
};
template <template <typename> class Case, template <typename...> class List, typename... Types>
struct list_registration<Case, List<Types...>> {
    using type = template_case_registration<Case, Types...>;
};

constexpr bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Whether a macro's spelled-out name argument names a unit: an identifier, or a string literal
// with at least one character.
constexpr bool is_unit_name(char const* spelled) {
    if (spelled[0] == '"') {
        std::size_t i = 1;
        for (; spelled[i] != '\0' && spelled[i] != '"'; ++i)
            if (spelled[i] == '\\' && spelled[++i] == '\0')
                return false;
        return i > 1 && spelled[i] == '"' && spelled[i + 1] == '\0';
    }
    if (!is_name_start(spelled[0]))
        return false;
    for (std::size_t i = 1; spelled[i] != '\0'; ++i)
        if (!is_name_char(spelled[i]))
            return false;
    return true;
}

// The program's own name for the master suite.
struct program_name {
    explicit program_name(char const* name);
};

// The master suite's name: the one ORVEL_TEST_PROGRAM gave, otherwise "Test Program".
char const* master_suite_name();

// The file and line of the macro that declared a registered unit; false for a unit made
// otherwise (by test_main's adapter or a tree of the program's own).
bool declaration_of(unit_id id, char const*& file, std::size_t& line);

// The enclosing suite of a case written outside every suite: the master suite.
struct no_fixture {};

// Whether a case deriving from Fixture can be made; asked once per fixture type rather than once
// per case, so that many cases cost the compiler one check. The probe derives from Fixture as a
// case does, so a fixture with a protected default constructor is usable.
template <typename Fixture>
struct fixture_probe : Fixture {};
template <typename Fixture>
struct is_fixture_usable : test_tools::tt_detail::bool_constant<
                               test_tools::tt_detail::is_default_constructible_v<fixture_probe<Fixture>>> {};

// ORVEL_TEST_LISTENER: an observer that registers itself. Its record links itself into a list
// during static initialisation, as the units' records do.
class listener_registration {
public:
    listener_registration(listener_registration const&) = delete;
    listener_registration& operator=(listener_registration const&) = delete;

    test_observer& observer;
    listener_registration* next;

protected:
    explicit listener_registration(test_observer& o);
    ~listener_registration() = default;
};

template <typename Listener>
class listener_of final : public listener_registration {
public:
    static_assert(test_tools::tt_detail::is_base_of_v<test_observer, Listener>,
                  "ORVEL_TEST_LISTENER: the listener must derive from orvel::unit_test::test_observer");
    listener_of() : listener_registration(listener_) {}

private:
    Listener listener_;
};

// Registers the listeners, in the order their records were made, after the library's own observers.
void register_listeners();

// Turns the records into units below master: suites and cases in written order per translation
// unit, the decorators applied. Does nothing when nothing registered itself.
void build_registered_units(test_suite& master);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
