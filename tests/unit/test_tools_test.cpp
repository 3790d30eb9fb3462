// The assertion engine: outcome, entry wording, counting and abort of check_impl, and the fast
// path of a passing check.

#include "test_tools_support.hpp"

#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// A value whose printing makes a failing check of its own.
struct noisy {
    int v;
    // Equality goes by v alone, so noisy{1} and noisy{2} differ. The comparison that uses them
    // below therefore fails and has to print both operands.
    bool operator==(noisy const& other) const { return v == other.v; }
};

std::ostream& operator<<(std::ostream& os, noisy const& n) {
    // The condition fails for zero and above, so printing noisy{1} first writes an entry "printing
    // 1". This happens while the outer check is still composing its own text, before the operator
    // returns.
    ORVEL_CHECK_MESSAGE(n.v < 0, "printing " << n.v);
    return os << "noisy " << n.v;
}

using namespace tools_test;
using namespace orvel::test_tools;
using namespace orvel::test_tools::tt_detail;

using check_impl_fixture = tools_fixture;

// What one check_impl call made: its entry, the counts, and whether it aborted the case.
struct check_effects {
    std::string values;
    log_level level = level_invalid;
    int passed = 0;
    int failed = 0;
    int aborted = 0;
    bool returned = false;
};

// One expected result of check_impl for a pair of severity and outcome. The '|' signs in the texts
// mark the borders between the values that the log received one by one.
struct severity_row {
    tool_level severity;
    bool holds;
    // Null when no entry is expected; the test then checks that nothing was recorded and does not
    // look at the level of the row.
    char const* values;
    log_level level;
    int passed;
    int failed;
    bool aborts;
};

TEST_F(check_impl_fixture, a_condition_check_is_worded_counted_and_aborts_by_severity) {
    // A severity that is none of the four named in the table. It shows how check_impl treats an
    // unknown level: a failure is counted, but it writes no entry and does not abort.
    auto const other = static_cast<tool_level>(7);
    // With a true outcome the severity makes no difference. With a false one it decides: tl_pass
    // still reports and counts a pass, a warning is written but counted on neither side, tl_check
    // counts a failure, and tl_critical counts one and aborts.
    severity_row const rows[] = {
        {tl_warning, true, "check |x > 0| passed", level_success, 1, 0, false},
        {tl_check, true, "check |x > 0| passed", level_success, 1, 0, false},
        {tl_critical, true, "check |x > 0| passed", level_success, 1, 0, false},
        {tl_pass, true, "check |x > 0| passed", level_success, 1, 0, false},
        {other, true, "check |x > 0| passed", level_success, 1, 0, false},
        {tl_pass, false, "check |x > 0| passed", level_success, 1, 0, false},
        {tl_warning, false, "condition |x > 0| is not satisfied", level_warning, 0, 0, false},
        {tl_check, false, "check |x > 0| failed", level_error, 0, 1, false},
        {tl_critical, false, "critical test |x > 0| failed", level_fatal_error, 0, 1, true},
        {other, false, nullptr, level_invalid, 0, 1, false},
    };
    for (severity_row const& row : rows) {
        SCOPED_TRACE(std::to_string(row.severity) + (row.holds ? " holds" : " fails"));
        // The rows share one fixture, so the records of the previous row must go first. Otherwise
        // the second row would already find two entries where exactly one is expected.
        entries.clear();
        observer = recording_observer();
        bool returned = false;
        run_case([&] {
            orvel::wrap_stringstream description;
            description << "x > 0";
            check_impl(row.holds, description, "t.cpp", 17, row.severity, ct_condition, 0);
            // Reached when check_impl comes back to its caller. The failed critical check leaves
            // the body before this line, so the flag stays false for that row.
            returned = true;
        });
        // The entry is compared only for rows that expect one. The ASSERT on the size comes before
        // entries[0] is read, so an empty record ends the test instead of being indexed.
        if (row.values) {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].values, row.values);
            EXPECT_EQ(entries[0].level, row.level);
            EXPECT_EQ(entries[0].place, "t.cpp:17");
        } else {
            EXPECT_TRUE(entries.empty());
        }
        EXPECT_EQ(observer.passed, row.passed);
        EXPECT_EQ(observer.failed, row.failed);
        EXPECT_EQ(observer.aborted, row.aborts ? 1 : 0);
        EXPECT_EQ(returned, !row.aborts);
    }
}

// The expected wording of one form for both outcomes. It is the same call with the same arguments,
// so differences between rows come from the form alone.
struct form_row {
    check_type form;
    char const* passed_values;
    char const* failed_values;
};

// Every form with its extra texts, passed and failed at check level.
TEST_F(check_impl_fixture, each_form_writes_its_pieces_as_separate_values) {
    // The forms take different parts of the same arguments. Smallness uses the second pair as its
    // tolerance, hence "2", while closeness uses the third, hence "0.5". A failed message check
    // writes just the description, and a log message does so for both outcomes.
    form_row const rows[] = {
        {ct_condition, "check |D| passed", "check |D| failed"},
        {ct_message_check, "check |'|D|'| passed", "D"},
        {ct_equality, "check |a| == |b| passed", "check |a| == |b| failed| [|1| != |2|]"},
        {ct_closeness, "difference between |a|{|1|}| and |b|{|2|}| doesn't exceed |0.5|%",
         "difference between |a|{|1|}| and |b|{|2|}| exceeds |0.5|%"},
        {ct_smallness, "absolute value of |a|{|1|}| doesn't exceed |2",
         "absolute value of |a|{|1|}| exceeds |2"},
        {ct_bitwise, "check |a| =.= |1| passed", "check |a| =.= |1| failed"},
        {ct_log_message, "D", "D"},
        {ct_range_equality, "check |{ |a|, |1| } == { |b|, |2| }| passed",
         "check |{ |a|, |1| } == { |b|, |2| }| failed"},
    };
    for (form_row const& row : rows) {
        for (bool holds : {true, false}) {
            SCOPED_TRACE(std::to_string(row.form) + (holds ? " holds" : " fails"));
            entries.clear();
            run_case([&] {
                orvel::wrap_stringstream description;
                description << "D";
                // The variable arguments come in pairs of source text and printed value: a is 1, b
                // is 2 and t is 0.5. The count is 0 although three pairs follow, and these forms
                // still find their texts, so they do not depend on it.
                check_impl(holds, description, "t.cpp", 5, tl_check, row.form, 0, "a", "1", "b", "2", "t",
                           "0.5");
            });
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].values, holds ? row.passed_values : row.failed_values);
            // A log message keeps its own level whether the outcome holds or not. The other forms
            // go by the outcome, success when it holds and error when it fails at tl_check.
            EXPECT_EQ(entries[0].level, row.form == ct_log_message ? level_message
                                        : holds                    ? level_success
                                                                   : level_error);
        }
    }
}

// The compiler-style formatter's own entries take a check's values in one piece; a formatter
// derived from it may write values otherwise and is handed each of them, the message streamed
// after the check too.
TEST_F(check_impl_fixture, a_formatter_derived_from_the_compiler_style_one_gets_each_value) {
    struct bracketing : orvel::unit_test::output::compiler_log_formatter {
        void log_entry_value(std::ostream& os, const_string fragment) override {
            os << '<' << fragment << '>';
        }
    };
    struct row {
        unit_test_log_formatter* formatter;
        char const* text;
    };
    row const rows[] = {
        {new bracketing, "<check ><1>< == ><two>< failed>< [><1>< != ><2><]><. ><note 3>"},
        {new orvel::unit_test::output::compiler_log_formatter, "check 1 == two failed [1 != 2]. note 3"},
    };
    for (row const& r : rows) {
        unit_test_log.set_formatter(r.formatter);
        log_output.str("");
        run_case([] {
            int const two = 2;
            ORVEL_CHECK_EQUAL(1, two) << "note " << 3;
        });
        std::string const text = log_output.str();
        std::size_t const start = text.find("\": ");
        ASSERT_NE(start, std::string::npos) << text;
        EXPECT_EQ(text.substr(start + 3, text.find('\n', start) - start - 3), r.text);
    }
}

TEST_F(check_impl_fixture, a_predicate_call_lists_its_arguments_and_on_failure_their_values) {
    // The number of arguments is varied on its own. With 0 the parentheses stay but nothing is
    // listed between them, and with 2 a comma stands between the arguments. The values appear only
    // in the failed rows.
    struct row {
        bool holds;
        std::size_t arg_count;
        char const* values;
    } const rows[] = {
        {true, 0, "check |is_even|( | )| passed"},
        {false, 0, "check |is_even|( | )| failed| for ( | )"},
        {true, 2, "check |is_even|( |i|, |j| )| passed"},
        {false, 2, "check |is_even|( |i|, |j| )| failed| for ( |3|, |5| )"},
    };
    for (auto const& r : rows) {
        entries.clear();
        run_case([&] {
            orvel::wrap_stringstream description;
            description << "is_even";
            // Two pairs are passed in every row, also when the count says 0. The count, not the
            // arguments present, decides how many pairs are listed, so it must never exceed the
            // pairs that were really passed.
            check_impl(r.holds, description, "t.cpp", 5, tl_check, ct_predicate_call, r.arg_count, "i", "3",
                       "j", "5");
        });
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].values, r.values);
    }
}

// check_impl and the typed checks share one path: an entry, its counts and the end of the case
// come out the same from formatted texts as from the values of a macro.
TEST_F(check_impl_fixture, gives_the_entries_counts_and_abort_of_the_typed_checks) {
    struct row {
        tool_level severity;
        bool holds;
    } const rows[] = {{tl_check, true}, {tl_check, false}, {tl_warning, false}, {tl_critical, false}};
    for (row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.severity) + (r.holds ? " holds" : " fails"));
        int const a = 1;
        int const b = r.holds ? 1 : 2;
        struct effects {
            std::vector<recorded_entry> entries;
            int passed, failed, aborted;
            bool returned;
        };
        auto const made_by = [&](auto check) {
            entries.clear();
            observer = recording_observer();
            bool returned = false;
            run_case([&] {
                check();
                returned = true;
            });
            return effects{entries, observer.passed, observer.failed, observer.aborted, returned};
        };
        effects const typed = made_by([&] {
            if (r.severity == tl_check)
                ORVEL_CHECK_EQUAL(a, b);
            else if (r.severity == tl_warning)
                ORVEL_WARN_EQUAL(a, b);
            else
                ORVEL_REQUIRE_EQUAL(a, b);
        });
        effects const formatted = made_by([&] {
            orvel::wrap_stringstream description;
            std::string const right = std::to_string(b);
            check_impl(r.holds, description, "t.cpp", 5, r.severity, ct_equality, 0, "a", "1", "b",
                       right.c_str());
        });
        ASSERT_EQ(typed.entries.size(), 1u);
        ASSERT_EQ(formatted.entries.size(), 1u);
        EXPECT_EQ(formatted.entries[0].values, typed.entries[0].values);
        EXPECT_EQ(formatted.entries[0].level, typed.entries[0].level);
        EXPECT_EQ(formatted.passed, typed.passed);
        EXPECT_EQ(formatted.failed, typed.failed);
        EXPECT_EQ(formatted.aborted, typed.aborted);
        EXPECT_EQ(formatted.returned, typed.returned);
    }
}

// A predicate call of more arguments than a kept entry holds is written at once, whole.
TEST_F(check_impl_fixture, a_failed_predicate_call_of_many_arguments_is_written_whole) {
    run_case([&] {
        orvel::wrap_stringstream description;
        description << "p";
        check_impl(false, description, "t.cpp", 5, tl_check, ct_predicate_call, 6, "a", "1", "b", "2", "c",
                   "3", "d", "4", "e", "5", "f", "6");
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].values,
              "check |p|( |a|, |b|, |c|, |d|, |e|, |f| )| failed| for ( |1|, |2|, |3|, |4|, |5|, |6| )");
}

// Beyond the values an entry keeps in place: twelve arguments make more than forty values.
TEST_F(check_impl_fixture, a_predicate_call_of_twelve_arguments_is_written_whole_either_way) {
    for (bool holds : {true, false}) {
        SCOPED_TRACE(holds ? "holds" : "fails");
        entries.clear();
        run_case([&] {
            orvel::wrap_stringstream description;
            description << "p";
            check_impl(holds, description, "t.cpp", 5, tl_check, ct_predicate_call, 12, "a", "1", "b", "2",
                       "c", "3", "d", "4", "e", "5", "f", "6", "g", "7", "h", "8", "i", "9", "j", "10", "k",
                       "11", "l", "12");
        });
        ASSERT_EQ(entries.size(), 1u);
        std::string const call = "check |p|( |a|, |b|, |c|, |d|, |e|, |f|, |g|, |h|, |i|, |j|, |k|, |l| )|";
        EXPECT_EQ(
            entries[0].values,
            holds ? call + " passed"
                  : call + " failed| for ( |1|, |2|, |3|, |4|, |5|, |6|, |7|, |8|, |9|, |10|, |11|, |12| )");
    }
}

TEST_F(check_impl_fixture, null_texts_count_as_empty_and_are_not_written) {
    run_case([&] {
        orvel::wrap_stringstream description;
        // The value of a and the source text of b are null. In the expected text both simply drop
        // out: " == " is followed directly by " failed", and " [" by " != ". The fixed pieces
        // around them are still written.
        check_impl(false, description, "t.cpp", 5, tl_check, ct_equality, 0, "a", nullptr, nullptr, "2");
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].values, "check |a| == | failed| [| != |2|]");
}

TEST_F(check_impl_fixture, a_message_stream_adds_its_tail_even_when_empty) {
    // A row tells whether message() is called at all, apart from what is streamed into it. The
    // second row calls it with an empty text and still gets the ". " separator, so the tail
    // depends on the message existing and not on its length.
    struct row {
        bool make_message;
        char const* message;
        char const* values;
    } const rows[] = {
        {false, "", "check |D| failed"},
        {true, "", "check |D| failed|. "},
        {true, "why", "check |D| failed|. |why"},
    };
    for (auto const& r : rows) {
        entries.clear();
        run_case([&] {
            predicate_result outcome(false);
            // Calling message() is what creates the stream. Without the call the outcome has no
            // message, and the entry ends after "failed".
            if (r.make_message)
                outcome.message() << r.message;
            orvel::wrap_stringstream description;
            description << "D";
            check_impl(outcome, description, "t.cpp", 5, tl_check, ct_condition, 0);
        });
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].values, r.values);
    }
}

TEST_F(check_impl_fixture, a_log_message_is_written_at_message_level_without_tail_or_count) {
    run_case([&] {
        predicate_result outcome(false);
        // A message on the outcome would add a tail to an ordinary failed check. For a log message
        // it must be left out, so the entry is "hello" and nothing more.
        outcome.message() << "not shown";
        orvel::wrap_stringstream description;
        description << "hello";
        check_impl(outcome, description, "t.cpp", 8, tl_warning, ct_log_message, 0);
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].values, "hello");
    EXPECT_EQ(entries[0].level, level_message);
    // The sum is zero only if neither side was counted, since both counts start at zero and only
    // go up.
    EXPECT_EQ(observer.passed + observer.failed, 0);
}

TEST_F(check_impl_fixture, a_checkpoint_writes_nothing_and_names_a_later_exception_report) {
    run_case([&] {
        orvel::wrap_stringstream description;
        description << "step 2";
        // The backslash in the file name shows that the place is normalized: "dir\t.cpp" appears
        // as "dir/t.cpp" in the report. The false outcome leaves no entry, because a checkpoint
        // only stores its place and text.
        check_impl(false, description, "dir\\t.cpp", 31, tl_warning, ct_checkpoint, 0);
        // A checkpoint is invisible until something reports it. The exception report brings out
        // the stored one, which is how the test can see it.
        unit_test_log.exception_caught(orvel::execution_exception(orvel::error_cpp_exception, "boom"));
    });
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(checkpoints, (std::vector<std::string>{"dir/t.cpp:31 step 2"}));
}

TEST_F(check_impl_fixture, forms_outside_the_known_ones_write_nothing_but_count_and_abort) {
    // These numbers are cast to check_type to reach the branch for a form that check_impl does not
    // know. A negative one is included as well as positive ones.
    for (int form : {10, 12, -1}) {
        SCOPED_TRACE(form);
        observer = recording_observer();
        bool after_warning = false;
        bool after_critical = false;
        run_case([&] {
            orvel::wrap_stringstream description;
            description << "D";
            // Three calls show that the outcome still counts when nothing is written. The first
            // adds one pass, the failed warning adds nothing and returns, and the failed critical
            // check adds one failure and aborts. That gives the counts 1, 1 and 1 below.
            check_impl(true, description, "t.cpp", 5, tl_check, static_cast<check_type>(form), 0);
            check_impl(false, description, "t.cpp", 6, tl_warning, static_cast<check_type>(form), 0);
            after_warning = true;
            check_impl(false, description, "t.cpp", 7, tl_critical, static_cast<check_type>(form), 0);
            after_critical = true;
        });
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(observer.passed, 1);
        EXPECT_EQ(observer.failed, 1);
        EXPECT_EQ(observer.aborted, 1);
        EXPECT_TRUE(after_warning);
        EXPECT_FALSE(after_critical);
    }
}

TEST_F(check_impl_fixture, a_failed_critical_check_aborts_its_case_and_the_run_goes_on) {
    // The observers are set up by hand here, because the test needs the collector's result for
    // each case as well as the notifications that the recording observer counts.
    framework::reset_observers();
    framework::register_observer(results_collector);
    framework::register_observer(observer);
    std::vector<std::string> ran;
    test_suite* const suite = new test_suite("critical suite");
    test_case* const first =
        new test_case("first", callback0<ut_detail::unused>([&] {
                          // The body records its progress before and after the failing check. The
                          // list then shows where the first case stopped and that the second one
                          // still ran.
                          ran.push_back("first before");
                          orvel::wrap_stringstream description;
                          description << "x";
                          check_impl(false, description, "t.cpp", 9, tl_critical, ct_condition, 0);
                          // Not reached, since the critical failure leaves the body. The expected
                          // list accordingly has "first before" and then "second".
                          ran.push_back("first after");
                      }));
    test_case* const second =
        new test_case("second", callback0<ut_detail::unused>([&] { ran.push_back("second"); }));
    suite->add(first);
    suite->add(second);
    framework::run(suite, false);

    EXPECT_EQ(ran, (std::vector<std::string>{"first before", "second"}));
    // Aborted and failed are separate facts in the results: the case is marked as aborted, and its
    // one failed assertion is counted as well. The second case must show neither.
    EXPECT_TRUE(results_collector.results(first->identifier).aborted);
    EXPECT_EQ(results_collector.results(first->identifier).assertions_failed, 1u);
    EXPECT_FALSE(results_collector.results(first->identifier).passed());
    EXPECT_TRUE(results_collector.results(second->identifier).passed());
    EXPECT_EQ(observer.aborted, 1);
}

TEST_F(check_impl_fixture, a_check_made_while_printing_a_value_gets_streams_of_its_own) {
    // Printing the two operands runs two failing checks inside the outer one. If they shared its
    // streams, "printing 1" would end up within the text of the comparison. With streams of their
    // own, the inner entries come out whole and first.
    run_case([] { ORVEL_CHECK_EQUAL(noisy{1}, noisy{2}); });
    EXPECT_EQ(entry_texts(),
              "printing 1\nprinting 2\ncheck |noisy{1}| == |noisy{2}| failed| [|noisy 1| != |noisy 2|]\n");
    // Two failures come from printing the operands and one from the comparison itself.
    EXPECT_EQ(observer.failed, 3);
}

// A program that declares or takes the address of check_impl with its documented signature must
// find it.
static_assert(std::is_same_v<decltype(&check_impl),
                             void (*)(predicate_result const&, orvel::wrap_stringstream&, const_string,
                                      unsigned int, tool_level, check_type, unsigned int, ...)>,
              "check_impl takes its line and argument count as unsigned int");

TEST(predicate_result_test, copies_share_one_message_stream) {
    predicate_result first(false);
    EXPECT_FALSE(first.has_message());
    // The message is created here, before the copies are made. The next test covers the other
    // order.
    first.message();
    predicate_result copy = first;
    predicate_result assigned(true);
    assigned = copy;
    // Written through the first object after both copies exist. The text is then read through the
    // copy, so the stream must be shared and not duplicated.
    first.message() << "written later";
    EXPECT_EQ(copy.message().text(), "written later");
    EXPECT_EQ(assigned.message_stream(), first.message_stream());
    // Assignment takes over the outcome along with the message: the target started out as true and
    // is now false.
    EXPECT_FALSE(assigned.holds());
}

TEST(predicate_result_test, a_copy_made_before_the_message_is_written_shares_it) {
    predicate_result original(false);
    predicate_result const copy = original;
    predicate_result assigned(true);
    assigned = original;
    // Copying must not create the message as a side effect, since an existing but empty message
    // already adds ". " to the entry of a failed check.
    EXPECT_FALSE(copy.has_message()) << "sharing the slot makes no message";
    original.message() << "written ";
    EXPECT_TRUE(copy.has_message());
    EXPECT_EQ(copy.message_stream(), original.message_stream());
    EXPECT_EQ(assigned.message_stream(), original.message_stream());
    // Writing works in both directions. The original wrote "written " and an assigned copy appends
    // "through a copy", and the original then reads the joined text.
    assigned.message() << "through a copy";
    EXPECT_EQ(original.message().text(), "written through a copy");
}

TEST_F(check_impl_fixture, a_copied_result_shows_its_message_only_once_written) {
    run_case([] {
        predicate_result const original(false);
        predicate_result copy = original;
        // At this point none of the copies has a message, so the entry ends after "failed" without
        // the ". " separator.
        ORVEL_CHECK(copy);
        predicate_result late = original;
        // The text goes into one copy, but the check that follows is made on another. Both were
        // taken from the same original, so the second shows the message in its tail.
        copy.message() << "late";
        ORVEL_CHECK(late);
    });
    EXPECT_EQ(entry_texts(), "check |copy| failed\ncheck |late| failed|. |late\n");
}

TEST(predicate_result_test, a_message_outlives_the_result_that_made_it) {
    predicate_result survivor(true);
    {
        // The inner scope destroys the result that created the message, along with a second copy
        // of it. The survivor must keep the stream alive by itself.
        predicate_result maker(false);
        maker.message() << "kept";
        survivor = maker;
        predicate_result self_assigned = maker;
        predicate_result const& same = self_assigned;
        // The object is assigned to itself through a reference. An assignment that let go of its
        // own stream before taking over the other one would lose the message here.
        self_assigned = same;
        EXPECT_EQ(self_assigned.message_stream(), maker.message_stream());
    }
    EXPECT_EQ(survivor.message().text(), "kept");
}

// The ways a passed check at dir\p.cpp line 41 can go: through check_impl, or by the fast path
// given the place or the check's static site.
enum pass_way { by_check_impl, by_place, by_site };
// The two ways that are compared with by_check_impl, which serves as the reference.
pass_way const fast_ways[] = {by_place, by_site};

// The site has the same file, line and severity as the literals in pass_by. The place left behind
// is therefore equal for the three ways, and their results can be compared as plain text.
constexpr check_site pass_site{tl_check, "dir\\p.cpp", 9, 41};

// Makes the passed check; false when the fast path declined (and nothing happened).
bool pass_by(pass_way way) {
    if (way == by_place)
        return pass_fast("dir\\p.cpp", 41);
    if (way == by_site)
        return pass_fast(pass_site);
    // The reference way. It makes the same check through the full engine and returns true, because
    // check_impl has no way to decline.
    orvel::wrap_stringstream description;
    description << "x";
    check_impl(true, description, "dir\\p.cpp", 41, tl_check, ct_condition, 0);
    return true;
}

// The fast path must be indistinguishable from check_impl for a passed check whose entry is
// not written: the same counts, the stream's format put back, the check's place remembered.
class pass_fast_fixture : public tools_fixture {
protected:
    void SetUp() override {
        tools_fixture::SetUp();
        // The precision must be set before the stream is handed to the log. The log takes the
        // format it finds at that moment as the one to put back after a check, and the tests
        // expect precision 4 after each disturbance.
        log_output << std::setprecision(4);
        unit_test_log.set_stream(log_output);
        // With the threshold above success, the entry of a passed check would not be written. That
        // is the condition for the fast path to be taken at all.
        unit_test_log.set_threshold_level(level_error);
        // Only the collector and the log stay registered. The recording observer of the base
        // fixture is left out, so that the tests which need it can add it themselves.
        framework::reset_observers();
        framework::register_observer(results_collector);
        framework::register_observer(unit_test_log);
    }

    // What one run leaves behind, gathered so that the fast ways and the reference can be compared
    // field by field.
    struct outcome {
        bool fast_taken;
        unsigned long passed;
        std::string format;
        std::string checkpoint;
    };

    // A passing check by one of the ways after the body messed with the log stream's format.
    outcome run_way(pass_way way) {
        bool fast_taken = false;
        std::string format;
        checkpoints.clear();
        test_case const& tc = run_case([&] {
            warm_up();
            // Flags, width and precision are all changed just before the check. A check that
            // failed to put one of them back would show it in the format text.
            log_output << std::hex << std::setw(9) << std::setprecision(2);
            fast_taken = pass_by(way);
            // The format is read right after the check and before the log is used again, since the
            // calls below could also touch the stream.
            format = format_of(log_output);
            // The checkpoint is given a text but no place, so it takes the file and line that the
            // check left in the current entry. The exception report then makes them visible.
            unit_test_log << log::checkpoint("after");
            unit_test_log.exception_caught(orvel::execution_exception(orvel::error_cpp_exception, "x"));
        });
        return {fast_taken, results_collector.results(tc.identifier).assertions_passed, format,
                checkpoints.empty() ? "" : checkpoints.front()};
    }

    // Runs body in a case with a passed check by `way` in it; returns what was written and reported,
    // and the case's count of passed assertions.
    template <typename Body>
    std::string run_around(pass_way way, Body body) {
        entries.clear();
        checkpoints.clear();
        test_case const& tc = run_case([&] {
            warm_up();
            body([way] { EXPECT_TRUE(pass_by(way)); });
            // The body may leave an entry open, and a threshold set while one is open is ignored.
            // The entry therefore has to end before the next line puts the threshold back for the
            // following run.
            unit_test_log << log::end();
            unit_test_log.set_threshold_level(level_error);
        });
        // Entries come first, each as level number, place and values, then the reported
        // checkpoints, then the count. For example, "0 dir/p.cpp:41 v" is an entry at success
        // level.
        std::string seen;
        for (recorded_entry const& e : entries)
            seen += std::to_string(e.level) + " " + e.place + " " + e.values + "\n";
        for (std::string const& c : checkpoints)
            seen += "checkpoint " + c + "\n";
        return seen + "passed " + std::to_string(results_collector.results(tc.identifier).assertions_passed);
    }

    // The first check of a case looks the counter up; the check under test must find it cached.
    static void warm_up() { ORVEL_CHECK(true); }

    // Joins the three settings that the checks have to restore. The fill character and the locale
    // are not part of the comparison.
    static std::string format_of(std::ostream& os) {
        return std::to_string(os.flags()) + " " + std::to_string(os.width()) + " " +
               std::to_string(os.precision());
    }
};

TEST_F(pass_fast_fixture, gives_the_counts_and_stream_format_of_check_impl) {
    outcome const slow = run_way(by_check_impl);
    // A new stream given precision 4 has the format that the log stream had when it was set. Its
    // default flags and zero width stand for the other two settings.
    std::ostringstream as_set;
    as_set << std::setprecision(4);
    for (pass_way const way : fast_ways) {
        SCOPED_TRACE(way);
        outcome const fast = run_way(way);
        EXPECT_TRUE(fast.fast_taken);
        EXPECT_EQ(fast.passed, slow.passed);
        // The three passes are the warm-up, the check under test and the collector's own check at
        // the end of the case. A fast path that skipped the counter would give 2.
        EXPECT_EQ(fast.passed, 3u);
        EXPECT_EQ(fast.format, slow.format);
        EXPECT_EQ(fast.format, format_of(as_set));
        EXPECT_EQ(fast.checkpoint, slow.checkpoint);
        EXPECT_EQ(fast.checkpoint, "dir/p.cpp:41 after");
    }
    EXPECT_TRUE(entries.empty());
}

void report_exception_after(char const* checkpoint) {
    // No file or line is given, so the report shows whichever place is current at the time of the
    // call.
    unit_test_log << log::checkpoint(checkpoint);
    unit_test_log.exception_caught(orvel::execution_exception(orvel::error_cpp_exception, "x"));
}

// What the log does after a passed check depends on the place and level the check left in the
// current entry; a fast check that only noted its site must give the same.
TEST_F(pass_fast_fixture, what_follows_a_passed_check_sees_its_place_and_level) {
    // The action that follows the check and the exact text it must lead to. The actions are
    // captureless lambdas, so they convert to a plain function pointer.
    struct row {
        char const* name;
        void (*after)();
        char const* seen;
    };
    row const rows[] = {
        {"checkpoint", [] { report_exception_after("c"); }, "checkpoint dir/p.cpp:41 c\npassed 3"},
        {"value",
         [] {
             // The threshold is lowered after the check, so the check itself writes nothing. The
             // value that follows is then written with the level and place that the check left,
             // which gives "0 dir/p.cpp:41 v".
             unit_test_log.set_threshold_level(level_success);
             unit_test_log << const_string("v") << log::end();
         },
         "0 dir/p.cpp:41 v\npassed 3"},
        {"file",
         [] {
             // Only the file is replaced. The line must still be the 41 of the check, so a place
             // that was merely noted has to be filled in before one half of it is overwritten.
             unit_test_log << log::file("other.cpp");
             report_exception_after("c");
         },
         "checkpoint other.cpp:41 c\npassed 3"},
        {"line",
         [] {
             // The opposite half: the line becomes 7 while the file of the check stays. The level
             // is not touched either and is still 0.
             unit_test_log << log::line(7);
             unit_test_log.set_threshold_level(level_success);
             unit_test_log << const_string("v") << log::end();
         },
         "0 dir/p.cpp:7 v\npassed 3"},
        {"level",
         [] {
             // Changing the level must not disturb the place. The level has to be set explicitly,
             // because the success level left by the check would stay below the new threshold and
             // the value would not be written.
             unit_test_log << level_warning;
             unit_test_log.set_threshold_level(level_warning);
             unit_test_log << const_string("v") << log::end();
         },
         "3 dir/p.cpp:41 v\npassed 3"},
        {"begin",
         [] {
             unit_test_log << log::begin() << level_error << const_string("v") << log::end();
             report_exception_after("c");
         },
         "4 :0 v\ncheckpoint :0 c\npassed 3"},
    };
    for (row const& r : rows) {
        SCOPED_TRACE(r.name);
        auto const body = [&r](auto passed_check) {
            // A different place and level are set first. If the check failed to replace them,
            // "before.cpp", 3 or the error level would turn up in the result.
            unit_test_log << log::file("before.cpp") << log::line(3) << level_error;
            passed_check();
            r.after();
        };
        std::string const slow = run_around(by_check_impl, body);
        // The reference is compared with a written-out text before the fast ways are compared with
        // it, so an error common to all three ways would still show.
        EXPECT_EQ(slow, r.seen);
        for (pass_way const way : fast_ways)
            EXPECT_EQ(run_around(way, body), slow) << "way " << way;
    }
}

// Counts the ends of written entries, which the shared recording formatter does not show.
class finish_counting_formatter : public recording_formatter {
public:
    finish_counting_formatter(std::vector<recorded_entry>& entries, std::vector<std::string>& checkpoints,
                              int& finishes)
        : recording_formatter(entries, checkpoints), finishes_(finishes) {}
    // Does nothing but count, so a test can tell the moment an entry was ended from the moment its
    // values were written.
    void log_entry_finish(std::ostream&) override { ++finishes_; }

private:
    int& finishes_;
};

TEST_F(pass_fast_fixture, a_passed_check_ends_an_open_entry) {
    int finishes = 0;
    unit_test_log.set_formatter(new finish_counting_formatter(entries, checkpoints, finishes));
    for (pass_way const way : {by_check_impl, by_place, by_site}) {
        SCOPED_TRACE(way);
        // Starts at a number that no count can have, so a body that never got as far as the
        // assignment would be noticed.
        int finishes_after_check = -1;
        finishes = 0;
        std::string const seen = run_around(way, [&](auto passed_check) {
            // Error entries pass this threshold and success entries do not. The entry below can be
            // opened, while the passed check that follows still writes nothing of its own.
            unit_test_log.set_threshold_level(level_warning);
            unit_test_log << log::begin() << log::file("f.cpp") << log::line(1) << level_error
                          << const_string("open");
            passed_check();
            // The count is taken between the check and the next entry. One finish at this point
            // must come from the check, since the body has not ended the entry itself.
            finishes_after_check = finishes;
            // Ignored while an entry is open: so it shows that the check closed it.
            unit_test_log.set_threshold_level(level_success);
            unit_test_log << const_string("v") << log::end();
        });
        EXPECT_EQ(finishes_after_check, 1);
        // One finish belongs to the open entry and one to "v". The further log::end() in
        // run_around finds nothing open and adds none.
        EXPECT_EQ(finishes, 2);
        EXPECT_EQ(seen, "4 f.cpp:1 open\n0 dir/p.cpp:41 v\npassed 3");
    }
}

TEST_F(pass_fast_fixture, a_passed_check_after_set_stream_restores_the_new_stream_s_format) {
    std::ostringstream as_set;
    as_set << std::setprecision(7) << std::left;
    std::ostringstream log_output_as_set;
    log_output_as_set << std::setprecision(4);
    for (pass_way const way : {by_check_impl, by_place, by_site}) {
        SCOPED_TRACE(way);
        std::string formats;
        run_around(way, [&](auto passed_check) {
            std::ostringstream other;
            other << std::setprecision(7) << std::left;
            // The old stream is disturbed before the log changes over to the new one. The
            // comparison below expects it to be back at precision 4 as well.
            log_output << std::oct;
            unit_test_log.set_stream(other);
            // Changed after set_stream, so these settings must not survive the check. The
            // precision 7 and left alignment set above are what it has to return to.
            other << std::hex << std::setw(3) << std::setprecision(2);
            passed_check();
            formats = format_of(other) + " / " + format_of(log_output);
            // The log must leave the local stream before the body ends and destroys it, because
            // run_around still uses the log afterwards.
            unit_test_log.set_stream(log_output);
        });
        EXPECT_EQ(formats, format_of(as_set) + " / " + format_of(log_output_as_set));
    }
}

// The format is read from the stream at every passed check, never taken as unchanged: a change
// made on another thread between two checks is put back by the second.
TEST_F(pass_fast_fixture, a_passed_check_puts_back_a_format_changed_on_another_thread) {
    std::ostringstream as_set;
    as_set << std::setprecision(4);
    for (pass_way const way : {by_check_impl, by_place, by_site}) {
        SCOPED_TRACE(way);
        std::string format;
        run_around(way, [&](auto passed_check) {
            passed_check();
            // The thread is joined at once, so the stream is never used by two threads at the same
            // time. The point is only that the change comes from a thread other than the one
            // making the checks.
            std::thread([this] { log_output << std::hex << std::setw(9) << std::setprecision(2); }).join();
            passed_check();
            format = format_of(log_output);
        });
        EXPECT_EQ(format, format_of(as_set));
    }
}

// The fast path must notice, between two checks of one body, a lowered threshold (the passed
// check is written) and a new observer (which must hear of the passed check).
TEST_F(pass_fast_fixture, follows_the_threshold_and_the_observers_as_they_change_in_a_body) {
    unsigned long line = 0;
    std::string const seen = run_around(by_site, [&](auto passed_check) {
        passed_check();
        unit_test_log.set_threshold_level(level_success);
        // The line number must be taken directly above the check, with nothing in between. It also
        // makes the condition line > 0 true.
        line = __LINE__ + 1;
        ORVEL_CHECK(line > 0);
        unit_test_log.set_threshold_level(level_error);
        passed_check();
        // Registered while the case is running. A list of observers remembered from an earlier
        // check would miss it, and the count below would be too low.
        framework::register_observer(observer);
        ORVEL_CHECK(line > 0);
    });
    // The six passes are the warm-up, the four checks of the body and the collector's own. Just
    // one of them was made with the threshold at success, so there is a single entry.
    EXPECT_EQ(seen, "0 " + std::string(__FILE__) + ":" + std::to_string(line) +
                        " check |line > 0| passed\npassed 6");
    // The last check and the collector's own check at the end of the case.
    EXPECT_EQ(observer.passed, 2);
}

TEST_F(pass_fast_fixture, each_check_notes_the_place_of_its_own_site) {
    std::vector<std::string> expected;
    // Adds the report expected for a check on the given line. Each call must stand directly above
    // its check, because it passes __LINE__ + 1.
    auto const place = [&expected](unsigned long line) {
        expected.push_back(std::string(__FILE__) + ":" + std::to_string(line) + " c");
    };
    run_case([&] {
        place(__LINE__ + 1);
        ORVEL_CHECK_EQUAL(1, 1);
        report_exception_after("c");
        // The next check holds another check in its expression. Both stand on one line and so
        // share the place that the report has to show.
        place(__LINE__ + 1);
        ORVEL_CHECK_NO_THROW(ORVEL_REQUIRE(true));
        report_exception_after("c");
        // The same site is passed twice with a report in between, so it must note its place anew
        // each time. In the second round the values differ by 1e-9, far inside the tolerance of
        // 0.1 percent.
        for (int i = 0; i < 2; ++i) {
            place(__LINE__ + 1);
            ORVEL_CHECK_CLOSE(1.0, 1.0 + i * 1e-9, 0.1);
            report_exception_after("c");
        }
    });
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(checkpoints, expected);
}

TEST_F(pass_fast_fixture, a_log_message_below_the_threshold_is_not_built_but_marks_its_place) {
    int evaluations = 0;
    // Counts how often the message operand is evaluated. A message that is built and then thrown
    // away would leave the count at 1.
    auto const evaluated = [&] { return ++evaluations; };
    unsigned long line = 0;
    run_case([&] {
        line = __LINE__ + 1;
        ORVEL_MESSAGE("evaluated " << evaluated());
        unit_test_log << log::checkpoint("after");
        unit_test_log.exception_caught(orvel::execution_exception(orvel::error_cpp_exception, "x"));
    });
    EXPECT_EQ(evaluations, 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(checkpoints,
              (std::vector<std::string>{std::string(__FILE__) + ":" + std::to_string(line) + " after"}));
}

TEST_F(pass_fast_fixture, declines_when_the_entry_would_be_written) {
    bool at_success = true;
    // Called with no case running. The fast path has to decline here, as the caller then knows
    // that nothing was counted.
    bool outside = pass_fast("p.cpp", 1);
    run_case([&] {
        unit_test_log.set_threshold_level(level_success);
        // Inside a case, but with a threshold that lets success entries through. Taking the fast
        // path now would lose an entry that has to be written.
        at_success = pass_fast("p.cpp", 2);
        unit_test_log.set_threshold_level(level_error);
    });
    EXPECT_FALSE(outside);
    EXPECT_FALSE(at_success);
}

// An observer that wants passed assertions is told of the check, and the collector counts it once.
TEST_F(pass_fast_fixture, tells_another_observer_of_the_passed_check) {
    framework::register_observer(observer);
    bool with_observer = false;
    // There is no warm-up, so this is also the first check of its case. The fast path must take it
    // although the counter has not been looked up before.
    test_case const& tc = run_case([&] { with_observer = pass_fast("p.cpp", 3); });
    EXPECT_TRUE(with_observer);
    // The check and the collector's own check at the end of the case.
    EXPECT_EQ(observer.passed, 2);
    // One for the check and one for the collector's own. If telling the observers also went
    // through to the collector a second time, the count would be 3.
    EXPECT_EQ(results_collector.results(tc.identifier).assertions_passed, 2u);
}

} // namespace
