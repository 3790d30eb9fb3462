#include <orvel/test/detail/decompose_guard.hpp>

#ifndef ORVEL_TEST_GMOCK_HPP
#define ORVEL_TEST_GMOCK_HPP

// GoogleMock in an Orvel.Test program (which links GoogleMock and GoogleTest, but not
// GoogleTest's main):
//
// - any GoogleMock matcher is a matcher of ORVEL_CHECK_THAT, its description and its explanation of
//   a failure in the entry: ORVEL_CHECK_THAT(n, ::testing::Gt(3));
// - a mock's failed or unsatisfied expectation is a failed check of the running test case, at the
//   file and line GoogleMock gives (the EXPECT_CALL's), with GoogleMock's text.
//
// Including this header in one file of the program is enough for the second; the matchers need it
// in every file that uses them.

#include <orvel/test/matchers.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <ostream>
#include <type_traits>

namespace orvel {
namespace test_tools {
namespace tt_detail {

template <typename M, typename V, typename = void>
struct is_gmock_matcher_for : std::false_type {};
template <typename M, typename V>
struct is_gmock_matcher_for<M, V, std::void_t<decltype(::testing::MatcherCast<V const&>(lvalue_of<M>()))>>
    : std::true_type {};

// A GoogleMock matcher, made a ::testing::Matcher of the checked value's type.
template <typename M, typename V>
struct matcher_traits<M, V, std::enable_if_t<!has_describe<M>::value && is_gmock_matcher_for<M, V>::value>> {
    static bool match(M const& m, V const& value) {
        return ::testing::MatcherCast<V const&>(m).Matches(value);
    }
    static void describe(M const& m, std::ostream& out) {
        ::testing::MatcherCast<V const&>(m).DescribeTo(&out);
    }
    static constexpr bool explains = true;
    static void explain(M const& m, V const& value, std::ostream& out) {
        ::testing::StringMatchResultListener listener;
        ::testing::MatcherCast<V const&>(m).MatchAndExplain(value, &listener);
        out << listener.str();
    }
};

} // namespace tt_detail
} // namespace test_tools

namespace test_tools {
namespace tt_detail {
namespace gmock_failures {

// Takes the place of GoogleTest's reporter of failures for as long as the program runs (on every
// thread), and makes each failure GoogleMock reports a failed check of the running test case.
class failure_reporter : public ::testing::ScopedFakeTestPartResultReporter {
public:
    failure_reporter() : ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, nullptr) {}

    void ReportTestPartResult(::testing::TestPartResult const& result) override {
        if (!result.failed())
            return;
        wrap_stringstream description;
        description << result.message();
        char const* const file = result.file_name() ? result.file_name() : "unknown location";
        unsigned int const line =
            result.line_number() > 0 ? static_cast<unsigned int>(result.line_number()) : 0;
        check_impl(predicate_result(false), description, file, line, tl_check, ct_message_check, 0);
    }
};

inline failure_reporter const s_failure_reporter;

} // namespace gmock_failures
} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
