#ifndef ORVEL_TEST_DETAIL_EXCEPTION_CHECKS_HPP
#define ORVEL_TEST_DETAIL_EXCEPTION_CHECKS_HPP

// The checks of a statement that must or must not throw: what happened when it ran, the exception
// being handled as a check shows it, and the reports of their failures. Part of
// <orvel/test/test_tools.hpp>.

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/check_message.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/value_printing.hpp>

#include <iosfwd>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// What happened when the statement of a throw check ran.
enum throw_outcome { to_nothing_thrown, to_thrown, to_thrown_predicate_failed, to_no_throw_expected };
pending_entry* report_throw(throw_outcome outcome, check_site const& site, char const* statement,
                            char const* exception, char const* predicate);
// Reports the exception being handled, from inside its catch handler.
pending_entry* report_unexpected_exception(check_site const& site, char const* statement);

// The exception being handled, as a check shows it: the name of its type and its text (what() of
// a std::exception, a thrown C string or std::string, or a registered translator's text), from
// inside its catch handler. Valid until the next call on the same thread.
struct caught_exception {
    unit_test::const_string type;
    unit_test::const_string text;
    bool has_text;
    // "what(): " for a std::exception, "text: " for the others.
    char const* label;
};
caught_exception describe_caught_exception();

// From inside the catch handler of an exception of another type than the expected one.
pending_entry* report_other_exception(check_site const& site, char const* statement, char const* expected);
// From inside the catch handler of an exception for which the predicate is false.
pending_entry* report_exception_predicate(check_site const& site, char const* statement,
                                          char const* exception, char const* predicate);
// The text of a thrown exception checked against what the description prints ("equals ...").
pending_entry* report_thrown_message(bool passed, check_site const& site, char const* statement,
                                     caught_exception const& caught, log_operand description);

// What a thrown exception's text is checked against: a text it must equal, or a matcher of
// <orvel/test/matchers.hpp>, which defines the two functions for its matchers.
template <typename M>
bool thrown_text_matches(M const& matcher, unit_test::const_string text);
template <typename M>
void describe_thrown_text_matcher(std::ostream& out, M const& matcher);

template <typename M>
constexpr bool is_expected_text_v =
    is_convertible<M const&, char const*>::value || is_string_like<M, char>::value;

template <typename M>
unit_test::const_string expected_text_of(M const& expected) {
    if constexpr (is_convertible<M const&, char const*>::value)
        return unit_test::const_string(static_cast<char const*>(expected));
    else
        return unit_test::const_string(expected.data(), expected.size());
}

template <typename M>
void describe_thrown_message(std::ostream& out, void const* expected) {
    M const& m = *static_cast<M const*>(expected);
    if constexpr (is_expected_text_v<M>) {
        unit_test::const_string const text = expected_text_of(m);
        print_text(out, "equals ", 7);
        print_quoted(out, text.begin(), text.size());
    } else {
        describe_thrown_text_matcher(out, m);
    }
}

template <typename M>
pending_entry* check_thrown_message(check_site const& site, char const* statement, M const& expected) {
    caught_exception const caught = describe_caught_exception();
    bool passed = caught.has_text;
    if constexpr (is_expected_text_v<M>)
        passed = passed && caught.text == expected_text_of(expected);
    else
        passed = passed && thrown_text_matches(expected, caught.text);
    if (passed && pass_fast(site))
        return nullptr;
    return report_thrown_message(passed, site, statement, caught, {&expected, &describe_thrown_message<M>});
}

inline pending_entry* check_throw(check_site const& site, throw_outcome outcome, char const* statement,
                                  char const* exception, char const* predicate) {
    if ((outcome == to_thrown || outcome == to_no_throw_expected) && pass_fast(site))
        return nullptr;
    return report_throw(outcome, site, statement, exception, predicate);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
