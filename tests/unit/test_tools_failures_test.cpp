// Failed checks: each is counted before its values are printed, its message starts from a new
// stream's settings, its C-string operands order as the documentation says, and its texts are all
// given back afterwards.

#include "test_tools_support.hpp"

#include "support/allocation_counter.hpp"

#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gtest/gtest.h>

#include <iomanip>
#include <stdexcept>
#include <string>
#include <vector>

namespace failures_test {

// A value whose output operator throws what it is told to.
struct fragile {
    // 0 throws a std::exception, other values the library's execution_aborted; the two end a case
    // in different ways.
    int kind;
    // Neither equal nor unequal, so that CHECK_EQUAL and CHECK_NE both fail.
    bool operator==(fragile const&) const { return false; }
    bool operator!=(fragile const&) const { return false; }
};

std::ostream& operator<<(std::ostream& os, fragile const& f) {
    if (f.kind == 0)
        throw std::runtime_error("printer broke");
    (void)os;
    throw orvel::execution_aborted();
}

// Fails for any value, so that CHECK_PREDICATE has to print its operand.
bool never(fragile const&) { return false; }

} // namespace failures_test

namespace {

using namespace tools_test;
using namespace orvel::test_tools;
using failures_test::fragile;

using failure_fixture = tools_fixture;

TEST_F(failure_fixture, a_failed_check_whose_printer_throws_is_counted_before_the_exception_is_reported) {
    struct row {
        char const* name;
        void (*body)(fragile const&);
    } const rows[] = {
        {"CHECK_EQUAL", [](fragile const& f) { ORVEL_CHECK_EQUAL(f, f); }},
        {"CHECK_NE", [](fragile const& f) { ORVEL_CHECK_NE(f, f); }},
        {"REQUIRE_EQUAL", [](fragile const& f) { ORVEL_REQUIRE_EQUAL(f, f); }},
        {"CHECK_PREDICATE", [](fragile const& f) { ORVEL_CHECK_PREDICATE(failures_test::never, f); }},
        {"CHECK_EQUAL_COLLECTIONS",
         [](fragile const& f) {
             // One element compared with itself still mismatches, since fragile's == is false, so
             // the check has to print it.
             fragile const range[] = {f};
             ORVEL_CHECK_EQUAL_COLLECTIONS(range, range + 1, range, range + 1);
         }},
        {"CHECK_MESSAGE", [](fragile const& f) { ORVEL_CHECK_MESSAGE(false, "value " << f); }},
        {"ERROR", [](fragile const& f) { ORVEL_ERROR("value " << f); }},
    };
    // SetUp leaves the recording observer as the only one; the collector has to be added for the
    // results read below. TearDown resets them all.
    framework::register_observer(results_collector);
    framework::register_observer(unit_test_log);
    for (row const& r : rows) {
        for (int kind : {0, 1}) {
            // Both records belong to the fixture and would otherwise add up over the 14 runs.
            observer.failed = 0;
            checkpoints.clear();
            test_case const& tc = run_case([&] { r.body(fragile{kind}); });
            // A count made only after printing would be 0 here, as the printer never returns.
            EXPECT_EQ(observer.failed, 1) << r.name << " kind " << kind;
            EXPECT_FALSE(results_collector.results(tc.identifier).passed()) << r.name << " kind " << kind;
            // Kind 0 ends in one exception report; execution_aborted ends the case without one.
            EXPECT_EQ(checkpoints.size(), kind == 0 ? 1u : 0u)
                << r.name << ": a printer's std::exception is reported as the case's exception";
        }
    }
}

TEST_F(failure_fixture, stream_settings_of_one_message_do_not_reach_the_next) {
    run_case([] {
        // Gives **0xff: four characters padded with * to width 6. The next message must be back to
        // decimal and blanks.
        ORVEL_CHECK_MESSAGE(false, std::hex << std::showbase << std::setfill('*') << std::setw(6) << 255);
        ORVEL_CHECK_MESSAGE(false, std::setw(4) << 255);
        ORVEL_ERROR(std::boolalpha << std::setprecision(2) << 1.0 / 3 << ' ' << true);
        ORVEL_ERROR(1.0 / 3 << ' ' << true);
        // Writes no entry, hence five lines for six statements; its hex must not reach the last
        // message, which stays 255 and not ff.
        ORVEL_CHECKPOINT(std::hex << 255);
        ORVEL_CHECK_MESSAGE(false, 255);
    });
    EXPECT_EQ(entry_texts(), "**0xff\n 255\n0.33 true\n0.333333 1\n255\n");
}

TEST_F(failure_fixture, a_null_c_string_orders_before_every_string) {
    char const* const null_text = nullptr;
    char const* const empty = "";
    char const* const text = "a";
    // The mixed pairs appear in both orders; two nulls are neither less nor greater, as a strict
    // order demands.
    struct row {
        char const* left;
        char const* right;
        bool less;
        bool greater;
    } const rows[] = {
        {null_text, empty, true, false},      {null_text, text, true, false},
        {empty, null_text, false, true},      {text, null_text, false, true},
        {null_text, null_text, false, false},
    };
    for (row const& r : rows) {
        // Constructing a std::string from a null pointer is undefined, so null gets a name of its
        // own.
        std::string const pair =
            std::string(r.left ? r.left : "null") + " vs " + (r.right ? r.right : "null");
        observer.passed = 0;
        run_case([&] { ORVEL_CHECK_LT(r.left, r.right); });
        EXPECT_EQ(observer.passed, int(r.less)) << "LT " << pair;
        observer.passed = 0;
        run_case([&] { ORVEL_CHECK_GT(r.left, r.right); });
        EXPECT_EQ(observer.passed, int(r.greater)) << "GT " << pair;
    }
}

// Discards what it is given, so that writing the log allocates nothing.
class null_sink : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    // Claims all n characters as written, or the stream would set badbit.
    std::streamsize xsputn(char const*, std::streamsize n) override { return n; }
};

predicate_result explained_failure() {
    predicate_result result(false);
    result.message() << "explained at length, longer than any short string keeps in place";
    return result;
}

// One failure of every family that makes a message, a description or operand texts.
void fail_in_every_family() {
    // 100 characters do not fit inside common std::string objects, so each copy takes heap memory
    // that has to be freed.
    std::string const long_text(100, 'x');
    std::vector<int> const left{1, 2, 3};
    std::vector<int> const right{1, 5};
    output_test_stream out;
    out << long_text;
    ORVEL_CHECK(explained_failure());
    predicate_result const copy = explained_failure();
    predicate_result shared(false);
    // Assigning a copy leaves two results with one message stream, which must be freed once, by
    // whichever goes last.
    shared = copy;
    ORVEL_CHECK(shared);
    ORVEL_CHECK(out.is_equal("other"));
    ORVEL_CHECK_MESSAGE(false, "message " << long_text);
    ORVEL_ERROR("error " << long_text);
    ORVEL_CHECK_EQUAL(long_text, "y");
    ORVEL_CHECK_NE(long_text, long_text);
    ORVEL_CHECK_CLOSE(1.0, 2.0, 0.1);
    ORVEL_CHECK_SMALL(1.0, 0.1);
    ORVEL_CHECK_BITWISE_EQUAL(1, 2);
    ORVEL_CHECK_PREDICATE([](std::string const&) { return explained_failure(); }, long_text);
    ORVEL_CHECK_EQUAL_COLLECTIONS(left.begin(), left.end(), right.begin(), right.end());
    ORVEL_CHECK_THROW((void)left.size(), std::exception);
    ORVEL_CHECK_NO_THROW(throw std::runtime_error(long_text));
}

TEST(predicate_result_move_test, a_result_replaced_by_a_temporary_allocates_only_for_its_message) {
    // Covers construction, move assignment and move construction; the count is compared before
    // message() is first called.
    unsigned long const before = test_support::allocation_count;
    predicate_result result(true);
    result = predicate_result(false);
    predicate_result moved = std::move(result);
    EXPECT_EQ(test_support::allocation_count, before) << "no message slot for a result that has no message";
    moved.message() << "written";
    predicate_result const copy = moved;
    // The copy shares the message stream instead of cloning it.
    EXPECT_EQ(copy.message_stream(), moved.message_stream());
}

TEST_F(failure_fixture, every_failed_check_gives_back_what_it_allocated) {
    null_sink sink;
    std::ostream sink_stream(&sink);
    unit_test_log.set_stream(sink_stream);
    // Replaces the recording formatter, whose entries would grow and hold memory until the fixture
    // ends, so made and freed would differ.
    unit_test_log.set_format(output_plain);
    unsigned long made = 0;
    unsigned long freed = 0;
    run_case([&] {
        // A first round outside the count, so that memory set up once and kept does not show as a
        // difference.
        fail_in_every_family();
        unsigned long const made_before = test_support::allocation_count;
        unsigned long const freed_before = test_support::deallocation_count;
        for (int i = 0; i < 20; ++i)
            fail_in_every_family();
        made = test_support::allocation_count - made_before;
        freed = test_support::deallocation_count - freed_before;
    });
    // Needed before sink_stream is destroyed at the end of this body; TearDown runs only after
    // that.
    unit_test_log.set_stream(std::cout);
    EXPECT_GT(made, 0u) << "the failures allocate, or this test shows nothing";
    EXPECT_EQ(made, freed);
    // 14 failures per call, with one call before the counted 20.
    EXPECT_EQ(observer.failed, 21 * 14);
}

} // namespace
