#ifndef ORVEL_TEST_IMPL_JUNIT_LOG_IPP
#define ORVEL_TEST_IMPL_JUNIT_LOG_IPP

#include <orvel/test/junit_log.hpp>

#include <orvel/test/unit_test_log_formatter.hpp>

#include <orvel/test/detail/junit_text.hpp>
#include <orvel/test/detail/wall_clock.hpp>
#include <orvel/test/detail/xml_escape_string.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace junit {

// Reports the units of a subtree that did not run, in tree order, to the JUnit log.
class skipped_walker : public test_tree_visitor {
public:
    explicit skipped_walker(std::function<void(test_unit const&, bool)> on_unit)
        : on_unit_(std::move(on_unit)) {}
    void visit(test_case const& tc) override { on_unit_(tc, true); }
    bool test_suite_start(test_suite const& ts) override {
        on_unit_(ts, true);
        return true;
    }
    void test_suite_finish(test_suite const& ts) override { on_unit_(ts, false); }

private:
    std::function<void(test_unit const&, bool)> on_unit_;
};

} // namespace junit
} // namespace ut_detail

// The case's logs keep to the classic locale, as the log's own stream does for the library's texts.
junit_log::junit_log(std::ostream& os, clock_reading clock)
    : out_(os), clock_(clock ? clock : &ut_detail::wall_clock_microseconds) {
    for (ut_detail::composed_text* text : {&case_log_, &failure_log_, &error_log_, &step_log_})
        text->compose_as_new();
}

// A run framed inside a test case belongs to that case's element: its start and finish, and its
// units, are not elements of their own.
void junit_log::test_start(unsigned long) {
    if (!finished_) {
        ++nested_runs_;
        return;
    }
    finished_ = false;
    nested_units_ = 0;
    suites_.clear();
    stop_reason_.clear();
    reset_case();
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    out_.flush();
}

// Completes the document: a case and suites still open (when a signal ended the run) are
// written as they stand.
void junit_log::test_finish() {
    if (nested_runs_ > 0) {
        --nested_runs_;
        return;
    }
    if (finished_)
        return;
    if (open_case_ && error_type_.empty()) {
        error_type_ = "interrupted";
        error_message_ = "the run ended while this test case was running";
    }
    if (!suites_.empty() && stop_reason_.empty())
        stop_reason_ = "the run ended before this test case ran";
    while (!suites_.empty())
        pop_suite();
    out_ << "</testsuites>\n";
    out_.flush();
    finished_ = true;
}

// The run stops: the cases it has not reached are written as skipped when their suites end.
void junit_log::test_aborted() {
    if (finished_ || nested_runs_ > 0 || nested_units_ > 0 || !stop_reason_.empty())
        return;
    stop_reason_ = run_control::stop_reason(open_case_);
}

// Once the document is complete, nothing more is added to it.
void junit_log::test_unit_start(test_unit const& tu) {
    if (finished_)
        return;
    if (open_case_ || nested_units_ > 0) {
        ++nested_units_;
        return;
    }
    if (tu.unit_type == unit_type_suite) {
        push_suite(tu);
        return;
    }
    reset_case();
    open_case_ = &tu;
    case_started_ = clock_();
}

void junit_log::test_unit_finish(test_unit const& tu, unsigned long) {
    if (finished_)
        return;
    if (nested_units_ > 0) {
        --nested_units_;
        return;
    }
    if (tu.unit_type == unit_type_suite) {
        pop_suite();
        return;
    }
    add_case(tu, clock_() - case_started_, skip_reason_.empty() ? nullptr : skip_reason_.c_str());
    reset_case();
}

void junit_log::test_unit_skipped(test_unit const& tu) {
    if (!finished_ && !open_case_ && nested_units_ == 0)
        skip_subtree(tu, tu.is_disabled() ? "disabled" : "a prerequisite did not pass");
}

// The collector, told first, has decided whether the case counts as skipped.
void junit_log::test_case_skipped(test_case const& tc, const_string reason, const_string, unsigned long) {
    if (open_case_ != static_cast<test_unit const*>(&tc) || !results_collector.results(tc.identifier).skipped)
        return;
    skip_reason_.assign(reason.begin(), reason.end());
    if (skip_reason_.empty())
        skip_reason_ = "skipped";
}

void junit_log::exception_caught(execution_exception const& ex) {
    if (!open_case_ && in_suite_step() && suites_.back().step_error_type.empty()) {
        suites_.back().step_error_type = ut_detail::junit_text::error_type_of(ex.kind);
        suites_.back().step_error_message.assign(ex.explanation.begin(), ex.explanation.end());
    }
    if (!open_case_ || !error_type_.empty())
        return;
    error_type_ = ut_detail::junit_text::error_type_of(ex.kind);
    error_message_.assign(ex.explanation.begin(), ex.explanation.end());
}

// An entry goes to the case's log, and a failed one (or an exception's report) to the failure
// (or error) log as well; outside a case, a failure of a suite's shared fixtures to the suite's.
void junit_log::entry_finished(finished_entry const& entry) {
    unit_test_log_formatter::log_entry_types kind = unit_test_log_formatter::entry_error;
    if (!entry.reports_exception && !ut_detail::entry_kind_of(entry.level, kind))
        return;
    bool const failed = kind >= unit_test_log_formatter::entry_error;
    auto const write = [&](ut_detail::composed_text& log) {
        ut_detail::junit_text::write_entry(formatter_, log.stream(), entry, kind);
    };
    if (!open_case_) {
        if (failed && in_suite_step()) {
            write(step_log_);
            keep_step_log();
        }
        return;
    }
    logged_ = true;
    write(case_log_);
    if (failed)
        write(entry.reports_exception ? error_log_ : failure_log_);
}

// A failure logged while a suite is open and none of its cases runs comes from the set-up or the
// tear-down of its shared fixtures.
bool junit_log::in_suite_step() const { return !finished_ && nested_units_ == 0 && !suites_.empty(); }

void junit_log::keep_step_log() {
    const_string const text = step_log_.text();
    suites_.back().step_log.append(text.begin(), text.size());
    step_log_.compose_as_new();
}

// The failures of a suite's shared fixtures, as one more test case of the suite.
void junit_log::add_step_case(open_suite& suite) {
    ut_detail::composed_text& element = *suite.cases;
    element += "    <testcase";
    ut_detail::junit_text::append_attribute(element, "classname", suite.path);
    element += " name=\"shared fixtures\" time=\"";
    ut_detail::junit_text::append_seconds(element, 0);
    element += "\">\n";
    ++suite.tests;
    if (!suite.step_error_type.empty()) {
        ++suite.errors;
        element += "      <error";
        ut_detail::junit_text::append_attribute(element, "type", suite.step_error_type);
        ut_detail::junit_text::append_attribute(element, "message", suite.step_error_message);
    } else {
        ++suite.failures;
        element += "      <failure type=\"assertion\" message=\"a check of a shared fixture failed\"";
    }
    element += '>';
    append_escaped(element, suite.step_log);
    element += suite.step_error_type.empty() ? "</failure>\n" : "</error>\n";
    element += "    </testcase>\n";
}

// A suite's text reuses the storage of a suite that has ended, so that it does not grow anew for
// every suite.
void junit_log::push_suite(test_unit const& ts) {
    open_suite suite;
    suite.id = ts.identifier;
    if (!suites_.empty())
        suites_.back().reached.push_back(ts.identifier);
    suite.path = ut_detail::junit_text::suite_path(ts, suites_.empty() ? std::string() : suites_.back().path);
    element_.clear();
    append_escaped(element_, suite.path);
    suite.escaped_path.assign(element_.text().begin(), element_.text().size());
    if (!spare_texts_.empty()) {
        suite.cases = std::move(spare_texts_.back());
        spare_texts_.pop_back();
    } else {
        suite.cases.reset(new ut_detail::composed_text);
    }
    suites_.push_back(std::move(suite));
}

// Writes the suite's element, in one write, when it holds test cases of its own, and forgets the
// suite. A case still running (the run ended during it) gets the time it has run so far.
void junit_log::pop_suite() {
    if (open_case_)
        add_case(*open_case_, clock_() - case_started_, nullptr);
    reset_case();
    if (!stop_reason_.empty())
        skip_unreached_members();
    open_suite& s = suites_.back();
    if (!s.step_log.empty())
        add_step_case(s);
    if (s.tests > 0) {
        ut_detail::composed_text& element = element_;
        element.clear();
        element += "  <testsuite";
        ut_detail::junit_text::append_escaped_attribute(element, "name", s.escaped_path);
        ut_detail::junit_text::append_count(element, "tests", s.tests);
        ut_detail::junit_text::append_count(element, "failures", s.failures);
        ut_detail::junit_text::append_count(element, "errors", s.errors);
        ut_detail::junit_text::append_count(element, "skipped", s.skipped);
        element += " time=\"";
        ut_detail::junit_text::append_seconds(element, s.microseconds);
        element += "\">\n";
        // The seed of a shuffled order, so that the order can be had again.
        if (unsigned int const seed = ut_detail::shuffle_seed()) {
            element += "    <properties>\n      <property name=\"random_seed\" value=\"";
            element += std::to_string(seed);
            element += "\"/>\n    </properties>\n";
        }
        element += s.cases->text();
        element += "  </testsuite>\n";
        element.write_to(out_);
        out_.flush();
    }
    s.cases->clear();
    spare_texts_.push_back(std::move(s.cases));
    suites_.pop_back();
}

// After the run stopped: the selected members of the innermost suite that the run did not reach.
void junit_log::skip_unreached_members() {
    // Skipping a member suite opens and ends it, which leaves the innermost suite as it was.
    for (unit_id const id : framework::get<test_suite>(suites_.back().id).children) {
        std::vector<unit_id> const& reached = suites_.back().reached;
        test_unit const& member = framework::get<test_unit>(id);
        if (!member.selected || std::find(reached.begin(), reached.end(), id) != reached.end())
            continue;
        skip_subtree(member, member.is_disabled() ? "disabled" : stop_reason_.c_str());
    }
}

void junit_log::skip_subtree(test_unit const& tu, char const* reason) {
    if (tu.unit_type != unit_type_suite) {
        add_case(tu, 0, reason);
        return;
    }
    ut_detail::junit::skipped_walker walker([this, reason](test_unit const& unit, bool starts) {
        if (unit.unit_type != unit_type_suite)
            add_case(unit, 0, reason);
        else if (starts)
            push_suite(unit);
        else
            pop_suite();
    });
    traverse_test_tree(tu.identifier, walker);
}

void junit_log::add_case(test_unit const& tc, unsigned long elapsed, char const* skip_reason) {
    if (suites_.empty())
        return;
    open_suite& suite = suites_.back();
    suite.reached.push_back(tc.identifier);
    ut_detail::composed_text& element = *suite.cases;
    element += "    <testcase";
    ut_detail::junit_text::append_escaped_attribute(element, "classname", suite.escaped_path);
    ut_detail::junit_text::append_attribute(element, "name", tc.unit_name);
    element += " time=\"";
    ut_detail::junit_text::append_seconds(element, elapsed);
    ++suite.tests;
    suite.microseconds += elapsed;
    bool const failed =
        !skip_reason && error_type_.empty() && !results_collector.results(tc.identifier).passed();
    bool const logged = logged_ && !case_log_.text().is_empty();
    if (!skip_reason && error_type_.empty() && !failed && !logged) {
        element += "\"/>\n";
        open_case_ = nullptr;
        return;
    }
    element += "\">\n";
    if (skip_reason) {
        ++suite.skipped;
        element += "      <skipped";
        ut_detail::junit_text::append_attribute(element, "message", skip_reason);
        element += "/>\n";
    } else if (!error_type_.empty()) {
        ++suite.errors;
        element += "      <error";
        ut_detail::junit_text::append_attribute(element, "type", error_type_);
        ut_detail::junit_text::append_attribute(element, "message", error_message_);
        element += '>';
        append_escaped(element,
                       error_log_.text().is_empty() ? const_string(error_message_) : error_log_.text());
        element += "</error>\n";
    } else if (failed) {
        ++suite.failures;
        test_results const& r = results_collector.results(tc.identifier);
        std::string message = std::to_string(r.assertions_failed);
        message += r.assertions_failed == 1 ? " assertion failed" : " assertions failed";
        if (r.expected_failures != 0)
            message += ", " + std::to_string(r.expected_failures) + " expected";
        element += "      <failure type=\"assertion\"";
        ut_detail::junit_text::append_attribute(element, "message", message);
        element += '>';
        append_escaped(element, failure_log_.text());
        element += "</failure>\n";
    }
    if (logged) {
        element += "      <system-out>";
        append_escaped(element, case_log_.text());
        element += "</system-out>\n";
    }
    element += "    </testcase>\n";
    open_case_ = nullptr;
}

// Only what the case wrote to is emptied: most cases log nothing.
void junit_log::reset_case() {
    open_case_ = nullptr;
    if (logged_) {
        for (ut_detail::composed_text* text : {&case_log_, &failure_log_, &error_log_})
            text->compose_as_new();
        logged_ = false;
    }
    error_type_.clear();
    error_message_.clear();
    skip_reason_.clear();
}

} // namespace unit_test
} // namespace orvel

#endif
