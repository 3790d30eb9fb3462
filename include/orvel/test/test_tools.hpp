#include <orvel/test/detail/decompose_guard.hpp>

#ifndef ORVEL_TEST_TEST_TOOLS_HPP
#define ORVEL_TEST_TEST_TOOLS_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/context.hpp>
#include <orvel/test/detail/check_forms.hpp>
#include <orvel/test/detail/exception_checks.hpp>
#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/predicate_result.hpp>

#include <cstddef>
#include <iosfwd>

// The assertion macros. Every macro is one statement, evaluates each operand exactly once and reports its own
// file and line. WARN failures are logged as warnings and not counted, CHECK failures are counted errors, and
// a failed REQUIRE also ends the test case.

#define ORVEL_TT_STRINGIZE(...) #__VA_ARGS__
#define ORVEL_TT_STRINGIZE_EXPANDED(...) ORVEL_TT_STRINGIZE(__VA_ARGS__)

#define ORVEL_TT_NS ::orvel::test_tools::tt_detail
// Declares the static site orvel_tt_site_ of the macro being expanded. The initialiser is in
// parentheses so that no comma is bare: a check may be the statement of another check.
#define ORVEL_TT_SITE(L)                                                                                     \
    static constexpr ORVEL_TT_NS::check_site orvel_tt_site_ =                                                \
        (ORVEL_TT_NS::check_site{ORVEL_TT_NS::L, __FILE__, sizeof(__FILE__) - 1, __LINE__})
// One statement that checks at its own static site.
#define ORVEL_TT_AT_SITE(L, CHECK)                                                                           \
    do {                                                                                                     \
        ORVEL_TT_SITE(L);                                                                                    \
        CHECK;                                                                                               \
    } while (false)

// A check that takes a message streamed after it, `ORVEL_CHECK_EQUAL(a, b) << "row " << i;`: one
// statement, whose site is declared by the switch and whose outcome by the for; the for's body,
// reached only when the check failed, streams the message into the builder of the pending entry,
// and the for's step writes the entry, which leaves nothing pending and so ends the loop. No
// object is made for the message in the program's function, which keeps each check's code small.
// No if and else in it: an else written after the check belongs to the if around it, and
// compilers see no ambiguous else.
#define ORVEL_TT_AT_SITE_SWITCH(L)                                                                           \
    switch (ORVEL_TT_SITE(L); 0)                                                                             \
    case 0:                                                                                                  \
    default:
#define ORVEL_TT_UNTIL_WRITTEN                                                                               \
    !orvel_tt_outcome_;                                                                                      \
    orvel_tt_outcome_.write()
#define ORVEL_TT_MESSAGE_TAIL orvel_tt_outcome_.message()
#define ORVEL_TT_CHECKED(L, CHECK)                                                                           \
    ORVEL_TT_AT_SITE_SWITCH(L)                                                                               \
    for (ORVEL_TT_NS::check_outcome orvel_tt_outcome_{CHECK}; ORVEL_TT_UNTIL_WRITTEN)                        \
    ORVEL_TT_MESSAGE_TAIL
// A check whose statement must run first (the throw checks): a block of its own, whose entry is
// written at once; it takes no message after it.
#define ORVEL_TT_STATEMENT_CHECK(L, ...)                                                                     \
    do {                                                                                                     \
        ORVEL_TT_SITE(L);                                                                                    \
        ORVEL_TT_NS::pending_entry* orvel_tt_pending_ = nullptr;                                             \
        __VA_ARGS__                                                                                          \
        ORVEL_TT_NS::write_without_message(orvel_tt_pending_);                                               \
    } while (false)

// The texts of the operands are made by the public macros, before their arguments are expanded.
// A decomposed condition (ORVEL_EXPECT) that compares two values shows them when it fails, as
// ORVEL_CHECK_EQUAL and its siblings do. The comparison written after the decomposer's <= would
// draw a warning about the precedence the decomposition relies on.
#define ORVEL_TT_DECOMPOSED(L, TEXT, ...)                                                                    \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")                       \
        ORVEL_TT_AT_SITE_SWITCH(                                                                             \
            L) for (ORVEL_TT_NS::check_outcome orvel_tt_outcome_{                                            \
                        ORVEL_TT_NS::check_decomposed(orvel_tt_site_,                                        \
                                                      (ORVEL_TT_NS::decomposer() <= __VA_ARGS__), TEXT)};    \
                    ORVEL_TT_UNTIL_WRITTEN) _Pragma("GCC diagnostic pop") ORVEL_TT_MESSAGE_TAIL
// ORVEL_TEST_DECOMPOSE, defined before this header, makes ORVEL_WARN, ORVEL_CHECK and ORVEL_REQUIRE
// decomposed in that file only: kept for the programs that use it, but an inline function with a
// check then means two things in two files. ORVEL_EXPECT and ORVEL_ASSERT mean one.
#if defined(ORVEL_TEST_DECOMPOSE)
#define ORVEL_TT_CHECK(L, TEXT, ...) ORVEL_TT_DECOMPOSED(L, TEXT, __VA_ARGS__)
#else
#define ORVEL_TT_CHECK(L, TEXT, ...)                                                                         \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_condition(orvel_tt_site_, (__VA_ARGS__), TEXT))
#endif

// The condition is evaluated once (named by the inner switch), kept for the report, and its
// message streamed only when the fast path does not take it.
#define ORVEL_TT_CHECK_MESSAGE(L, P, M)                                                                      \
    ORVEL_TT_AT_SITE_SWITCH(L)                                                                               \
    switch (auto const& orvel_tt_condition_ = (P); 0)                                                        \
    case 0:                                                                                                  \
    default:                                                                                                 \
        for (ORVEL_TT_NS::check_outcome orvel_tt_outcome_{                                                   \
                 ORVEL_TT_NS::check_passes_fast(orvel_tt_site_, orvel_tt_condition_)                         \
                     ? nullptr                                                                               \
                     : ORVEL_TT_NS::report_message_check(                                                    \
                           orvel_tt_site_, orvel_tt_condition_,                                              \
                           ORVEL_TT_NS::message_builder(orvel_tt_site_,                                      \
                                                        ORVEL_TT_NS::holds(orvel_tt_condition_))             \
                               << M)};                                                                       \
             ORVEL_TT_UNTIL_WRITTEN)                                                                         \
        ORVEL_TT_MESSAGE_TAIL

// BUILDER: the message_builder of a failed check, or of an entry that is never counted.
#define ORVEL_TT_MESSAGE_ENTRY(L, FORM, BUILDER, M)                                                          \
    ORVEL_TT_AT_SITE(L, ORVEL_TT_NS::report_message(false, orvel_tt_site_, ORVEL_TT_NS::FORM, BUILDER << M))

#define ORVEL_TT_EQUAL(L, A, B, TA, TB)                                                                      \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_equal(orvel_tt_site_, (A), (B), TA, TB))
#define ORVEL_TT_COMPARE(L, C, A, B, TEXT)                                                                   \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_compare<ORVEL_TT_NS::C>(orvel_tt_site_, (A), (B), TEXT))
#define ORVEL_TT_CLOSE(L, A, B, T, TA, TB, TT)                                                               \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_close(orvel_tt_site_, (A), (B), (T), TA, TB, TT))
#define ORVEL_TT_SMALL(L, V, T, TV, TT)                                                                      \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_small(orvel_tt_site_, (V), (T), TV, TT))
#define ORVEL_TT_BITWISE_EQUAL(L, A, B, TA, TB)                                                              \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_bitwise(orvel_tt_site_, (A), (B), TA, TB))
#define ORVEL_TT_PREDICATE(L, TEXT, ...)                                                                     \
    ORVEL_TT_CHECKED(L, ORVEL_TT_NS::check_predicate(orvel_tt_site_, TEXT, __VA_ARGS__))
#define ORVEL_TT_EQUAL_COLLECTIONS(L, B1, E1, B2, E2, T1, T2, T3, T4)                                        \
    ORVEL_TT_CHECKED(L,                                                                                      \
                     ORVEL_TT_NS::check_collections(orvel_tt_site_, (B1), (E1), (B2), (E2), T1, T2, T3, T4))

#define ORVEL_TT_THROW(L, S, E, TS, TE)                                                                      \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, ORVEL_TT_NS::throw_outcome orvel_tt_thrown_ = ORVEL_TT_NS::to_nothing_thrown;                     \
        try { S; } catch (E const&) { orvel_tt_thrown_ = ORVEL_TT_NS::to_thrown; } orvel_tt_pending_ =       \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_thrown_, TS, TE, nullptr);)

#define ORVEL_TT_EXCEPTION(L, S, E, P, TS, TE, TP)                                                           \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, ORVEL_TT_NS::throw_outcome orvel_tt_thrown_ = ORVEL_TT_NS::to_nothing_thrown;                     \
        try { S; } catch (E const& orvel_tt_exception_) {                                                    \
            orvel_tt_thrown_ = ORVEL_TT_NS::to_thrown;                                                       \
            if (!ORVEL_TT_NS::holds(P(orvel_tt_exception_))) {                                               \
                orvel_tt_thrown_ = ORVEL_TT_NS::to_thrown_predicate_failed;                                  \
                orvel_tt_pending_ = ORVEL_TT_NS::report_exception_predicate(orvel_tt_site_, TS, TE, TP);     \
            }                                                                                                \
        } if (orvel_tt_thrown_ != ORVEL_TT_NS::to_thrown_predicate_failed) orvel_tt_pending_ =               \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_thrown_, TS, TE, TP);)

// Any exception (ORVEL_CHECK_THROWS); one of type E, where another type fails the check
// (ORVEL_CHECK_THROWS_AS); one whose text equals a text or satisfies a matcher
// (ORVEL_CHECK_THROWS_WITH). A failed REQUIRE inside the statement still ends the test case.
#define ORVEL_TT_THROWS(L, S, TS)                                                                            \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, ORVEL_TT_NS::throw_outcome orvel_tt_thrown_ = ORVEL_TT_NS::to_nothing_thrown;                     \
        try { S; } catch (::orvel::execution_aborted const&) { throw; } catch (...) {                        \
            orvel_tt_thrown_ = ORVEL_TT_NS::to_thrown;                                                       \
        } orvel_tt_pending_ =                                                                                \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_thrown_, TS, "an exception", nullptr);)

#define ORVEL_TT_THROWS_AS(L, S, E, TS, TE)                                                                  \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, bool orvel_tt_other_ = false;                                                                     \
        ORVEL_TT_NS::throw_outcome orvel_tt_thrown_ = ORVEL_TT_NS::to_nothing_thrown;                        \
        try { S; } catch (E const&) {                                                                        \
            orvel_tt_thrown_ = ORVEL_TT_NS::to_thrown;                                                       \
        } catch (::orvel::execution_aborted const&) { throw; } catch (...) {                                 \
            orvel_tt_other_ = true;                                                                          \
            orvel_tt_pending_ = ORVEL_TT_NS::report_other_exception(orvel_tt_site_, TS, TE);                 \
        } if (!orvel_tt_other_) orvel_tt_pending_ =                                                          \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, orvel_tt_thrown_, TS, TE, nullptr);)

#define ORVEL_TT_THROWS_WITH(L, S, M, TS)                                                                    \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, bool orvel_tt_thrown_ = false;                                                                    \
        try { S; } catch (::orvel::execution_aborted const&) { throw; } catch (...) {                        \
            orvel_tt_thrown_ = true;                                                                         \
            orvel_tt_pending_ = ORVEL_TT_NS::check_thrown_message(orvel_tt_site_, TS, M);                    \
        } if (!orvel_tt_thrown_) orvel_tt_pending_ =                                                         \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, ORVEL_TT_NS::to_nothing_thrown, TS, "an exception",     \
                                     nullptr);)

#define ORVEL_TT_NO_THROW(L, S, TS)                                                                          \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, bool orvel_tt_thrown_ = false;                                                                    \
        try { S; } catch (...) {                                                                             \
            orvel_tt_thrown_ = true;                                                                         \
            orvel_tt_pending_ = ORVEL_TT_NS::report_unexpected_exception(orvel_tt_site_, TS);                \
        } if (!orvel_tt_thrown_) orvel_tt_pending_ =                                                         \
            ORVEL_TT_NS::check_throw(orvel_tt_site_, ORVEL_TT_NS::to_no_throw_expected, TS, nullptr,         \
                                     nullptr);)

// Conditions whose comparison shows its two values when it fails, in every file alike:
// ORVEL_EXPECT(a == b) fails with "check a == b failed [1 != 2]".
#define ORVEL_EXPECT_WARN(...) ORVEL_TT_DECOMPOSED(tl_warning, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_EXPECT(...) ORVEL_TT_DECOMPOSED(tl_check, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_ASSERT(...) ORVEL_TT_DECOMPOSED(tl_critical, #__VA_ARGS__, __VA_ARGS__)

#define ORVEL_WARN(...) ORVEL_TT_CHECK(tl_warning, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_CHECK(...) ORVEL_TT_CHECK(tl_check, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_REQUIRE(...) ORVEL_TT_CHECK(tl_critical, #__VA_ARGS__, __VA_ARGS__)

#define ORVEL_WARN_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_warning, P, M)
#define ORVEL_CHECK_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_check, P, M)
#define ORVEL_REQUIRE_MESSAGE(P, M) ORVEL_TT_CHECK_MESSAGE(tl_critical, P, M)

#define ORVEL_WARN_EQUAL(A, B) ORVEL_TT_EQUAL(tl_warning, A, B, #A, #B)
#define ORVEL_CHECK_EQUAL(A, B) ORVEL_TT_EQUAL(tl_check, A, B, #A, #B)
#define ORVEL_REQUIRE_EQUAL(A, B) ORVEL_TT_EQUAL(tl_critical, A, B, #A, #B)

#define ORVEL_WARN_NE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_ne, A, B, #A " != " #B)
#define ORVEL_CHECK_NE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_ne, A, B, #A " != " #B)
#define ORVEL_REQUIRE_NE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_ne, A, B, #A " != " #B)
#define ORVEL_WARN_LT(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_lt, A, B, #A " < " #B)
#define ORVEL_CHECK_LT(A, B) ORVEL_TT_COMPARE(tl_check, cmp_lt, A, B, #A " < " #B)
#define ORVEL_REQUIRE_LT(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_lt, A, B, #A " < " #B)
#define ORVEL_WARN_LE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_le, A, B, #A " <= " #B)
#define ORVEL_CHECK_LE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_le, A, B, #A " <= " #B)
#define ORVEL_REQUIRE_LE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_le, A, B, #A " <= " #B)
#define ORVEL_WARN_GT(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_gt, A, B, #A " > " #B)
#define ORVEL_CHECK_GT(A, B) ORVEL_TT_COMPARE(tl_check, cmp_gt, A, B, #A " > " #B)
#define ORVEL_REQUIRE_GT(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_gt, A, B, #A " > " #B)
#define ORVEL_WARN_GE(A, B) ORVEL_TT_COMPARE(tl_warning, cmp_ge, A, B, #A " >= " #B)
#define ORVEL_CHECK_GE(A, B) ORVEL_TT_COMPARE(tl_check, cmp_ge, A, B, #A " >= " #B)
#define ORVEL_REQUIRE_GE(A, B) ORVEL_TT_COMPARE(tl_critical, cmp_ge, A, B, #A " >= " #B)

#define ORVEL_WARN_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_warning, A, B, T, #A, #B, #T)
#define ORVEL_CHECK_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_check, A, B, T, #A, #B, #T)
#define ORVEL_REQUIRE_CLOSE(A, B, T) ORVEL_TT_CLOSE(tl_critical, A, B, T, #A, #B, #T)

#define ORVEL_WARN_SMALL(V, T) ORVEL_TT_SMALL(tl_warning, V, T, #V, #T)
#define ORVEL_CHECK_SMALL(V, T) ORVEL_TT_SMALL(tl_check, V, T, #V, #T)
#define ORVEL_REQUIRE_SMALL(V, T) ORVEL_TT_SMALL(tl_critical, V, T, #V, #T)

#define ORVEL_WARN_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_warning, A, B, #A, #B)
#define ORVEL_CHECK_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_check, A, B, #A, #B)
#define ORVEL_REQUIRE_BITWISE_EQUAL(A, B) ORVEL_TT_BITWISE_EQUAL(tl_critical, A, B, #A, #B)

// ORVEL_CHECK_PREDICATE(P, a, b): calls P(a, b), which returns bool or predicate_result.
#define ORVEL_WARN_PREDICATE(...) ORVEL_TT_PREDICATE(tl_warning, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_CHECK_PREDICATE(...) ORVEL_TT_PREDICATE(tl_check, #__VA_ARGS__, __VA_ARGS__)
#define ORVEL_REQUIRE_PREDICATE(...) ORVEL_TT_PREDICATE(tl_critical, #__VA_ARGS__, __VA_ARGS__)

#define ORVEL_WARN_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                         \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_warning, B1, E1, B2, E2, #B1, #E1, #B2, #E2)
#define ORVEL_CHECK_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                        \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_check, B1, E1, B2, E2, #B1, #E1, #B2, #E2)
#define ORVEL_REQUIRE_EQUAL_COLLECTIONS(B1, E1, B2, E2)                                                      \
    ORVEL_TT_EQUAL_COLLECTIONS(tl_critical, B1, E1, B2, E2, #B1, #E1, #B2, #E2)

#define ORVEL_WARN_THROW(S, E) ORVEL_TT_THROW(tl_warning, S, E, #S, #E)
#define ORVEL_CHECK_THROW(S, E) ORVEL_TT_THROW(tl_check, S, E, #S, #E)
#define ORVEL_REQUIRE_THROW(S, E) ORVEL_TT_THROW(tl_critical, S, E, #S, #E)

#define ORVEL_WARN_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_warning, S, E, P, #S, #E, #P)
#define ORVEL_CHECK_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_check, S, E, P, #S, #E, #P)
#define ORVEL_REQUIRE_EXCEPTION(S, E, P) ORVEL_TT_EXCEPTION(tl_critical, S, E, P, #S, #E, #P)

#define ORVEL_WARN_THROWS(S) ORVEL_TT_THROWS(tl_warning, S, #S)
#define ORVEL_CHECK_THROWS(S) ORVEL_TT_THROWS(tl_check, S, #S)
#define ORVEL_REQUIRE_THROWS(S) ORVEL_TT_THROWS(tl_critical, S, #S)

#define ORVEL_WARN_THROWS_AS(S, E) ORVEL_TT_THROWS_AS(tl_warning, S, E, #S, #E)
#define ORVEL_CHECK_THROWS_AS(S, E) ORVEL_TT_THROWS_AS(tl_check, S, E, #S, #E)
#define ORVEL_REQUIRE_THROWS_AS(S, E) ORVEL_TT_THROWS_AS(tl_critical, S, E, #S, #E)

// M: a text the exception's text must equal, or a matcher of <orvel/test/matchers.hpp>.
#define ORVEL_WARN_THROWS_WITH(S, M) ORVEL_TT_THROWS_WITH(tl_warning, S, M, #S)
#define ORVEL_CHECK_THROWS_WITH(S, M) ORVEL_TT_THROWS_WITH(tl_check, S, M, #S)
#define ORVEL_REQUIRE_THROWS_WITH(S, M) ORVEL_TT_THROWS_WITH(tl_critical, S, M, #S)

#define ORVEL_WARN_NO_THROW(S) ORVEL_TT_NO_THROW(tl_warning, S, #S)
#define ORVEL_CHECK_NO_THROW(S) ORVEL_TT_NO_THROW(tl_check, S, #S)
#define ORVEL_REQUIRE_NO_THROW(S) ORVEL_TT_NO_THROW(tl_critical, S, #S)

// A failed check with message M (ORVEL_FAIL: a failed critical one); M may be streamed: "x is " << x.
#define ORVEL_ERROR(M)                                                                                       \
    ORVEL_TT_MESSAGE_ENTRY(tl_check, ct_message_check, ORVEL_TT_NS::message_builder(orvel_tt_site_, false), M)
#define ORVEL_FAIL(M)                                                                                        \
    ORVEL_TT_MESSAGE_ENTRY(tl_critical, ct_message_check,                                                    \
                           ORVEL_TT_NS::message_builder(orvel_tt_site_, false), M)
// A free message in the log, and a checkpoint named in a later report of an exception.
#define ORVEL_MESSAGE(M)                                                                                     \
    do {                                                                                                     \
        ORVEL_TT_SITE(tl_warning);                                                                           \
        if (!ORVEL_TT_NS::log_message_unwritten(orvel_tt_site_))                                             \
            ORVEL_TT_NS::report_message(false, orvel_tt_site_, ORVEL_TT_NS::ct_log_message,                  \
                                        ORVEL_TT_NS::message_builder() << M);                                \
    } while (false)
#define ORVEL_CHECKPOINT(M)                                                                                  \
    ORVEL_TT_MESSAGE_ENTRY(tl_warning, ct_checkpoint, ORVEL_TT_NS::message_builder(), M)

// Whether a preprocessor symbol is defined (to anything but its own name).
// clang-format off
#define ORVEL_IS_DEFINED(SYMBOL) ORVEL_TT_NS::is_defined_impl(#SYMBOL, ORVEL_TT_STRINGIZE_EXPANDED(()SYMBOL))
// clang-format on

// Declares T not printable: values of T are shown by a placeholder in the log. Use at global scope.
#define ORVEL_TEST_DONT_PRINT_LOG_VALUE(...)                                                                 \
    namespace orvel {                                                                                        \
    namespace test_tools {                                                                                   \
    namespace tt_detail {                                                                                    \
    template <>                                                                                              \
    struct print_log_value<__VA_ARGS__> {                                                                    \
        void operator()(std::ostream& out, __VA_ARGS__ const&) { print_unprintable(out); }                   \
    };                                                                                                       \
    }                                                                                                        \
    }                                                                                                        \
    }

#endif
