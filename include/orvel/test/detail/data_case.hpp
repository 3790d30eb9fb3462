#ifndef ORVEL_TEST_DETAIL_DATA_CASE_HPP
#define ORVEL_TEST_DETAIL_DATA_CASE_HPP

// The data cases, one case per sample of a data set, which <orvel/test/data.hpp> brings to the
// programs that use them:
//
//   ORVEL_TEST_CASE_DATA(name, sample, data set, decorators...) { body }
//   ORVEL_TEST_CASE_DATA_FIXTURE(name, Fixture, sample, data set, decorators...) { body }
//
// Kept out of <orvel/test/registration.hpp> so that a program without data cases does not compile
// the sample sets and the printing of samples.

#include <orvel/test/detail/value_printing.hpp>
#include <orvel/test/registration.hpp>

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <new>
#include <type_traits>
#include <utility>

namespace orvel {
namespace unit_test {
namespace ut_detail {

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
// as its two members, and anything else as a check prints it: a tuple, a range, an optional, and
// a type without an output operator as <unprintable TYPE>.
template <typename T>
void print_sample_value(std::ostream& out, T const& sample) {
    if constexpr (is_pair_sample<T>::value && !is_printable_sample_v<T>) {
        test_tools::tt_detail::print_text(out, "(", 1);
        print_sample_value(out, sample.first);
        test_tools::tt_detail::print_text(out, ", ", 2);
        print_sample_value(out, sample.second);
        test_tools::tt_detail::print_text(out, ")", 1);
    } else {
        test_tools::tt_detail::print_log_value<T>()(out, sample);
    }
}

template <typename T>
void print_sample(std::ostream& out, void const* sample) {
    print_sample_value(out, *static_cast<T const*>(sample));
}

// The number of samples of the second data set of a product (orvel::data::product), which names
// its cases by two indices; 0 for every other data set.
template <typename Range, typename = void>
struct sample_columns {
    static std::size_t of(Range const&) { return 0; }
};
template <typename Range>
struct sample_columns<Range, decltype(static_cast<void>(std::declval<Range const&>().columns()))> {
    static std::size_t of(Range const& r) { return r.columns(); }
};

// ORVEL_TEST_CASE_DATA: one case per sample, named name[index]. With SampleFixture, the case's
// fixture is made from the sample (ORVEL_TEST_CASE_DATA_FIXTURE).
template <typename Case, typename Samples, bool SampleFixture = false>
class data_case_registration final : public registration {
public:
    data_case_registration(char const* unit_name, registration const* enclosing, Samples const& sample_set,
                           char const* file, std::size_t line)
        : registration(unit_name, enclosing, sample_set.decorations), samples_(sample_set), file_(file),
          line_(line) {}

    void make_units(unit_maker& maker) const override {
        std::size_t const count = samples_.size();
        std::size_t const columns = sample_columns<typename Samples::range_type>::of(samples_.samples);
        for (std::size_t i = 0; i != count; ++i)
            maker.add_sample_case(i, columns, &run_sample, this);
    }

private:
    static void run_sample(void const* self, std::size_t index) {
        data_case_registration const& r = *static_cast<data_case_registration const*>(self);
        typename Samples::value_type const& sample = r.samples_.at(index);
        sample_watch const watch(&sample, &print_sample<typename Samples::value_type>, r.file_, r.line_);
        if constexpr (SampleFixture) {
            Case body_owner(sample);
            body_owner.orvel_test_body(sample);
        } else {
            Case body_owner;
            body_owner.orvel_test_body(sample);
        }
    }

    Samples const& samples_;
    char const* file_;
    std::size_t line_;
};

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

// registration.hpp defines these to stop with the name of this header.
#undef ORVEL_TEST_CASE_DATA
#undef ORVEL_TEST_CASE_DATA_FIXTURE

// One test case per element of the data set (a range or a braced list), named name[index]; in the
// body, sample is the element. Decorators may follow the data set.
#define ORVEL_TEST_CASE_DATA(name, sample, ...)                                                              \
    ORVEL_TEST_CASE_DATA_I_(ORVEL_TEST_ID_, name, orvel_test_suite_scope::fixture, false,                    \
                            "ORVEL_TEST_CASE_DATA", sample, __VA_ARGS__)

// The same, with a fixture made from the sample: Fixture has a constructor that takes the sample
// (a constant reference), so that the set-up can depend on it.
#define ORVEL_TEST_CASE_DATA_FIXTURE(name, Fixture, sample, ...)                                             \
    ORVEL_TEST_CASE_DATA_I_(ORVEL_TEST_ID_, name, Fixture, true, "ORVEL_TEST_CASE_DATA_FIXTURE", sample,     \
                            __VA_ARGS__)

#define ORVEL_TEST_CASE_DATA_I_(id, name, base, sample_fixture, macro, sample, ...)                          \
    ORVEL_TEST_CASE_DATA_(id, name, base, sample_fixture, macro, sample, __VA_ARGS__)
#define ORVEL_TEST_CASE_DATA_(id, name, base, sample_fixture, macro, sample, ...)                            \
    ORVEL_TEST_CHECK_NAME_(name, macro);                                                                     \
    namespace {                                                                                              \
    static auto const                                                                                        \
        ORVEL_TEST_JOIN_(orvel_test_samples_, id) = ::orvel::unit_test::ut_detail::make_sample_set(          \
            __VA_ARGS__, ::orvel::unit_test::ut_detail::declared_at(__FILE__, __LINE__));                    \
    using ORVEL_TEST_JOIN_(orvel_test_samples_type_,                                                         \
                           id) = ::std::decay_t<decltype(ORVEL_TEST_JOIN_(orvel_test_samples_, id))>;        \
    using ORVEL_TEST_JOIN_(orvel_test_base_, id) = base;                                                     \
    struct ORVEL_TEST_JOIN_(orvel_test_case_, id) : ORVEL_TEST_JOIN_(orvel_test_base_, id) {                 \
        using ORVEL_TEST_JOIN_(orvel_test_base_, id)::ORVEL_TEST_JOIN_(orvel_test_base_, id);                \
        void orvel_test_body(ORVEL_TEST_JOIN_(orvel_test_samples_type_, id)::value_type const& sample);      \
    };                                                                                                       \
    static ::orvel::unit_test::ut_detail::data_case_registration<                                            \
        ORVEL_TEST_JOIN_(orvel_test_case_, id), ORVEL_TEST_JOIN_(orvel_test_samples_type_, id),              \
        sample_fixture>                                                                                      \
        ORVEL_TEST_JOIN_(orvel_test_registration_, id)(#name, orvel_test_suite_scope::opening,               \
                                                       ORVEL_TEST_JOIN_(orvel_test_samples_, id), __FILE__,  \
                                                       __LINE__);                                            \
    }                                                                                                        \
    void ORVEL_TEST_JOIN_(orvel_test_case_, id)::orvel_test_body(                                            \
        [[maybe_unused]] ORVEL_TEST_JOIN_(orvel_test_samples_type_, id)::value_type const& sample)

#endif
