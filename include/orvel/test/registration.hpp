#ifndef ORVEL_TEST_REGISTRATION_HPP
#define ORVEL_TEST_REGISTRATION_HPP

// Test cases and suites that register themselves where they are written:
//
//   ORVEL_TEST_SUITE(name, decorators...)            ... ORVEL_TEST_SUITE_END()
//   ORVEL_TEST_SUITE_FIXTURE(name, Fixture, decorators...) ... ORVEL_TEST_SUITE_END()
//   ORVEL_TEST_CASE(name, decorators...) { body }
//   ORVEL_TEST_CASE_FIXTURE(name, Fixture, decorators...) { body }
//   ORVEL_TEST_CASE_TEMPLATE(name, T, Types...) { body }
//   ORVEL_TEST_CASE_DATA(name, sample, data set, decorators...) { body }
//   ORVEL_TEST_PROGRAM("name")
//
// Everything a macro declares is in an anonymous namespace, so that equal names in different
// translation units never meet. Each macro leaves a record with static storage that links itself into one
// list during static initialisation (no allocation); framework::init turns the records into test units, in
// the order they were written within each translation unit, once the program's tree hook has returned. A
// suite is a namespace of its own for every opening, so the same suite may be opened again, later in the file
// or in another file: openings with the same name in the same enclosing suite make one suite.

#include <orvel/test/detail/unique_name.hpp>
#include <orvel/test/detail/value_printing.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace orvel {
namespace unit_test {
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

} // namespace ut_detail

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

namespace ut_detail {

class unit_maker;

// The record a registration macro leaves. It links itself into the list of records when it is
// constructed; the list is read once, when the tree is built.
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

// ORVEL_TEST_CASE and ORVEL_TEST_CASE_FIXTURE: one case that calls run.
class case_registration final : public registration {
public:
    case_registration(char const* unit_name, registration const* enclosing,
                      decoration const* unit_decorations, void (*case_run)())
        : registration(unit_name, enclosing, unit_decorations), run(case_run) {}
    void make_units(unit_maker& maker) const override;

    void (*const run)();
};

// Builds the units of the registrations; only the library makes one. Each operation makes units
// named after the registration it is working on.
class unit_maker {
public:
    // The suite of an opening, or the one an earlier opening of the same name made.
    virtual void add_suite() = 0;
    // A case whose body calls run.
    virtual void add_case(void (*run)()) = 0;
    // A case named name<TYPE>, TYPE the readable form of the mangled name.
    virtual void add_type_case(char const* mangled_type_name, void (*run)()) = 0;
    // A case named name[index] whose body calls run(context, index).
    virtual void add_sample_case(std::size_t index, void (*run)(void const*, std::size_t),
                                 void const* context) = 0;

protected:
    ~unit_maker() = default;
};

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
                               decoration const* unit_decorations)
        : registration(unit_name, enclosing, unit_decorations) {}
    void make_units(unit_maker& maker) const override {
        int const made[] = {
            0, (maker.add_type_case(typeid(Types).name(), &run_template_case<Case, Types>), 0)...};
        static_cast<void>(made);
    }
};

// Whether R is a range: begin() and end() on a constant R, or an array.
template <typename R, typename = void>
struct is_sample_range : std::is_array<R> {};
template <typename R>
struct is_sample_range<R, decltype(static_cast<void>(std::declval<R const&>().begin() !=
                                                     std::declval<R const&>().end()))> : std::true_type {};

// The samples of a data case: a copy of the range (or of the braced list) and the
// decorators that followed it.
template <typename Range, std::size_t Decorations>
struct sample_set {
    using range_type = Range;
    using value_type = std::decay_t<decltype(*std::declval<Range const&>().begin())>;

    Range samples;
    decoration decorations[Decorations + 1];

    // The sample at index, found by walking from the first: a data set is small and walked once.
    value_type const& at(std::size_t index) const {
        auto sample = samples.begin();
        for (std::size_t i = 0; i != index; ++i)
            ++sample;
        return *sample;
    }
    std::size_t size() const {
        std::size_t count = 0;
        for (auto sample = samples.begin(); sample != samples.end(); ++sample)
            ++count;
        return count;
    }
};

// An array data set is walked through pointers to its elements.
template <typename T>
struct array_samples {
    T const* first;
    T const* last;
    T const* begin() const { return first; }
    T const* end() const { return last; }
};

// The samples of a braced list, copied out of the list (whose elements last only as long as the
// expression that makes the data set).
template <typename T>
class list_samples {
public:
    explicit list_samples(std::initializer_list<T> samples)
        : first_(static_cast<T*>(::operator new(sizeof(T) * samples.size()))), last_(first_) {
        for (T const& sample : samples) {
            ::new (static_cast<void*>(last_)) T(sample);
            ++last_;
        }
    }
    list_samples(list_samples const&) = delete;
    list_samples& operator=(list_samples const&) = delete;
    ~list_samples() {
        for (T* sample = first_; sample != last_; ++sample)
            sample->~T();
        ::operator delete(first_);
    }

    T const* begin() const { return first_; }
    T const* end() const { return last_; }

private:
    T* first_;
    T* last_;
};

template <typename R>
struct samples_of {
    using type = R;
    static R const& make(R const& r) { return r; }
};
template <typename T, std::size_t N>
struct samples_of<T[N]> {
    using type = array_samples<T>;
    static type make(T const (&r)[N]) { return {r, r + N}; }
};

template <typename Range, typename... Decorations>
sample_set<typename samples_of<Range>::type, sizeof...(Decorations)>
make_sample_set(Range const& samples, Decorations... decorations) {
    static_assert(
        is_sample_range<Range>::value,
        "ORVEL_TEST_CASE_DATA: the data set must be a range (begin() and end()), an array or a braced "
        "list of samples");
    static_assert(std::conjunction<std::is_same<Decorations, decoration>...>::value,
                  "ORVEL_TEST_CASE_DATA: what follows the data set must be decorators");
    return {samples_of<Range>::make(samples), {decorations..., decorations_end}};
}

template <typename T, typename... Decorations>
sample_set<list_samples<T>, sizeof...(Decorations)> make_sample_set(std::initializer_list<T> samples,
                                                                    Decorations... decorations) {
    static_assert(std::conjunction<std::is_same<Decorations, decoration>...>::value,
                  "ORVEL_TEST_CASE_DATA: what follows the data set must be decorators");
    return {list_samples<T>(samples), {decorations..., decorations_end}};
}

// While a sample's case runs: when the case has failed by the time it ends (a failed assertion,
// an exception), a failure entry shows the sample's value.
class sample_watch {
public:
    sample_watch(void const* sample, void (*print)(std::ostream&, void const*), char const* file,
                 std::size_t line);
    sample_watch(sample_watch const&) = delete;
    sample_watch& operator=(sample_watch const&) = delete;
    ~sample_watch();

private:
    void const* sample_;
    void (*print_)(std::ostream&, void const*);
    char const* file_;
    std::size_t line_;
    unsigned long failed_before_;
    int exceptions_before_;
};

// Whether the log's value printers can print a T.
template <typename T>
constexpr bool is_printable_sample_v =
    std::is_arithmetic<T>::value || std::is_enum<T>::value || std::is_pointer<T>::value ||
    std::is_array<T>::value || std::is_same<T, std::nullptr_t>::value ||
    test_tools::tt_detail::is_string_like<T, char>::value ||
    test_tools::tt_detail::is_string_like<T, wchar_t>::value ||
    test_tools::tt_detail::has_output_operator<T>::value;

template <typename T, typename = void>
struct is_pair_sample : std::false_type {};
template <typename T>
struct is_pair_sample<
    T, std::void_t<decltype(std::declval<T const&>().first), decltype(std::declval<T const&>().second)>>
    : std::true_type {};

// A sample as the log prints values; a pair (as a table of input and expected result has them)
// as its two members, and a value the printers cannot print as a question mark.
template <typename T>
void print_sample_value(std::ostream& out, T const& sample) {
    if constexpr (is_printable_sample_v<T>) {
        test_tools::tt_detail::print_log_value<T>()(out, sample);
    } else if constexpr (is_pair_sample<T>::value) {
        test_tools::tt_detail::print_text(out, "(", 1);
        print_sample_value(out, sample.first);
        test_tools::tt_detail::print_text(out, ", ", 2);
        print_sample_value(out, sample.second);
        test_tools::tt_detail::print_text(out, ")", 1);
    } else {
        test_tools::tt_detail::print_text(out, "?", 1);
    }
}

template <typename T>
void print_sample(std::ostream& out, void const* sample) {
    print_sample_value(out, *static_cast<T const*>(sample));
}

// ORVEL_TEST_CASE_DATA: one case per sample, named name[index].
template <typename Case, typename Samples>
class data_case_registration final : public registration {
public:
    data_case_registration(char const* unit_name, registration const* enclosing, Samples const& sample_set,
                           char const* file, std::size_t line)
        : registration(unit_name, enclosing, sample_set.decorations), samples_(sample_set), file_(file),
          line_(line) {}

    void make_units(unit_maker& maker) const override {
        std::size_t const count = samples_.size();
        for (std::size_t i = 0; i != count; ++i)
            maker.add_sample_case(i, &run_sample, this);
    }

private:
    static void run_sample(void const* self, std::size_t index) {
        data_case_registration const& r = *static_cast<data_case_registration const*>(self);
        typename Samples::value_type const& sample = r.samples_.at(index);
        sample_watch const watch(&sample, &print_sample<typename Samples::value_type>, r.file_, r.line_);
        Case body_owner;
        body_owner.orvel_test_body(sample);
    }

    Samples const& samples_;
    char const* file_;
    std::size_t line_;
};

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
struct is_fixture_usable : std::is_default_constructible<fixture_probe<Fixture>> {};

// Turns the records into units below master: suites and cases in written order per translation
// unit, the decorators applied. Does nothing when nothing registered itself.
void build_registered_units(test_suite& master);

} // namespace ut_detail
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

#define ORVEL_TEST_CASE_DEFINE_(name, fixture_type, macro, ...)                                              \
    namespace {                                                                                              \
    struct orvel_test_case_##name : fixture_type {                                                           \
        void orvel_test_body();                                                                              \
        static void orvel_test_run();                                                                        \
    };                                                                                                       \
    static_assert(::orvel::unit_test::ut_detail::is_fixture_usable<fixture_type>::value, macro               \
                  ": the fixture has no default constructor; it is made before the body of each case");      \
    void orvel_test_case_##name::orvel_test_run() {                                                          \
        orvel_test_case_##name body_owner;                                                                   \
        body_owner.orvel_test_body();                                                                        \
    }                                                                                                        \
    static ::orvel::unit_test::ut_detail::decoration const orvel_test_decorations_##name[] = {__VA_ARGS__};  \
    static ::orvel::unit_test::ut_detail::case_registration                                                  \
        orvel_test_registration_##name(#name, orvel_test_suite_scope::opening,                               \
                                       orvel_test_decorations_##name,                                        \
                                       &orvel_test_case_##name::orvel_test_run);                             \
    }                                                                                                        \
    void orvel_test_case_##name::orvel_test_body()
#define ORVEL_TEST_CASE_I_(name, fixture_type, macro, ...)                                                   \
    ORVEL_TEST_CASE_DEFINE_(name, fixture_type, macro, __VA_ARGS__)

// A test case in the enclosing suite; its body follows in braces.
#define ORVEL_TEST_CASE(...)                                                                                 \
    ORVEL_TEST_CASE_I_(ORVEL_TEST_FIRST_(__VA_ARGS__, ~), orvel_test_suite_scope::fixture,                   \
                       "ORVEL_TEST_CASE (in an ORVEL_TEST_SUITE_FIXTURE)",                                   \
                       ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

// A test case whose body is a member function of a class derived from Fixture: made before the
// body (set-up), destroyed after it (tear-down).
#define ORVEL_TEST_CASE_FIXTURE(name, ...)                                                                   \
    ORVEL_TEST_CASE_I_(name, ORVEL_TEST_FIRST_(__VA_ARGS__, ~), "ORVEL_TEST_CASE_FIXTURE",                   \
                       ORVEL_TEST_DECORATIONS_(__VA_ARGS__))

#define ORVEL_TEST_SUITE_OPEN_(space, name, fixture_type, ...)                                               \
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
    namespace {                                                                                              \
    template <typename T>                                                                                    \
    struct orvel_test_case_##name : orvel_test_suite_scope::fixture {                                        \
        void orvel_test_body();                                                                              \
    };                                                                                                       \
    static ::orvel::unit_test::ut_detail::decoration const orvel_test_decorations_##name[] = {               \
        ::orvel::unit_test::ut_detail::declared_at(__FILE__, __LINE__),                                      \
        ::orvel::unit_test::ut_detail::decorations_end};                                                     \
    static ::orvel::unit_test::ut_detail::template_case_registration<orvel_test_case_##name, __VA_ARGS__>    \
        orvel_test_registration_##name(#name, orvel_test_suite_scope::opening,                               \
                                       orvel_test_decorations_##name);                                       \
    }                                                                                                        \
    template <typename T>                                                                                    \
    void orvel_test_case_##name<T>::orvel_test_body()

// One test case per element of the data set (a range or a braced list), named name[index]; in the
// body, sample is the element. Decorators may follow the data set.
#define ORVEL_TEST_CASE_DATA(name, sample, ...)                                                              \
    namespace {                                                                                              \
    static auto const orvel_test_samples_##name = ::orvel::unit_test::ut_detail::make_sample_set(            \
        __VA_ARGS__, ::orvel::unit_test::ut_detail::declared_at(__FILE__, __LINE__));                        \
    using orvel_test_samples_type_##name = ::std::decay_t<decltype(orvel_test_samples_##name)>;              \
    struct orvel_test_case_##name : orvel_test_suite_scope::fixture {                                        \
        void orvel_test_body(orvel_test_samples_type_##name::value_type const& sample);                      \
    };                                                                                                       \
    static ::orvel::unit_test::ut_detail::data_case_registration<orvel_test_case_##name,                     \
                                                                 orvel_test_samples_type_##name>             \
        orvel_test_registration_##name(#name, orvel_test_suite_scope::opening, orvel_test_samples_##name,    \
                                       __FILE__, __LINE__);                                                  \
    }                                                                                                        \
    void orvel_test_case_##name::orvel_test_body(orvel_test_samples_type_##name::value_type const& sample)

// Names the master suite of the program; at most once per program.
#define ORVEL_TEST_PROGRAM(name)                                                                             \
    extern ::orvel::unit_test::ut_detail::program_name const orvel_test_program_name;                        \
    ::orvel::unit_test::ut_detail::program_name const orvel_test_program_name(name)

#endif
