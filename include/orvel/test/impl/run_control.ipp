#ifndef ORVEL_TEST_IMPL_RUN_CONTROL_IPP
#define ORVEL_TEST_IMPL_RUN_CONTROL_IPP

#include <orvel/test/run_control.hpp>

#include <orvel/test/detail/wall_clock.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/junit_log.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/parameter_help.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/test_listing.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_selection.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace control {

// Seconds with three decimals, right-aligned in ten places and followed by " s"; composed without
// the stream, whose locale the program may have changed.
std::string seconds(unsigned long microseconds) {
    unsigned long const milliseconds = (microseconds + 500) / 1000;
    std::string const fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
    std::string text = std::to_string(milliseconds / 1000) + '.' + fraction;
    if (text.size() < 10)
        text.insert(0, 10 - text.size(), ' ');
    return text + " s";
}

// The wall-clock time of every test case a run finishes, for --durations.
class case_timer : public test_observer {
public:
    void test_start(unsigned long) override {
        if (runs_++ == 0)
            times_.clear();
    }
    void test_finish() override { --runs_; }

    void test_unit_start(test_unit const& tu) override {
        if (tu.unit_type == unit_type_case)
            starts_.push_back(ut_detail::wall_clock_microseconds());
    }
    void test_unit_finish(test_unit const& tu, unsigned long) override {
        if (tu.unit_type != unit_type_case || starts_.empty())
            return;
        times_.push_back({&tu, ut_detail::wall_clock_microseconds() - starts_.back()});
        starts_.pop_back();
    }
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

    // The count slowest cases, the slowest first, each with its time in seconds and its path.
    void write_slowest(std::ostream& os, std::size_t count) {
        count = std::min(count, times_.size());
        std::partial_sort(
            times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(count), times_.end(),
            [](case_time const& a, case_time const& b) { return a.microseconds > b.microseconds; });
        os << "Slowest test cases (wall-clock time):\n";
        for (std::size_t i = 0; i < count; ++i) {
            os << seconds(times_[i].microseconds) + "  " + times_[i].unit->full_path() + '\n';
        }
        os.flush();
    }

private:
    struct case_time {
        test_unit const* unit;
        unsigned long microseconds;
    };
    unsigned long runs_ = 0;
    std::vector<unsigned long> starts_;
    std::vector<case_time> times_;
};

// What the run as a whole did that the report does not say: how many of its test cases it reached
// and why it stopped, if it stopped before its end. Units of runs made inside a test case belong to
// that case.
class run_watcher : public test_observer {
public:
    void test_start(unsigned long case_count) override {
        if (runs_++ != 0)
            return;
        cases_ = case_count;
        failures_.store(0, std::memory_order_relaxed);
        reached_ = 0;
        running_ = nullptr;
        reason_.clear();
    }
    void test_finish() override { --runs_; }
    // Each walk of a repeated run reaches the cases anew.
    void next_iteration() { reached_ = 0; }

    void assertion_result(bool passed) override {
        if (!passed)
            failures_.fetch_add(1, std::memory_order_relaxed);
    }
    void exception_caught(execution_exception const&) override {
        failures_.fetch_add(1, std::memory_order_relaxed);
    }
    unsigned long failures() const { return failures_.load(std::memory_order_relaxed); }

    void test_aborted() override {
        if (open_cases_ == 1 && reason_.empty())
            reason_ = run_control::stop_reason(running_);
    }

    void test_unit_start(test_unit const& tu) override {
        if (tu.unit_type != unit_type_case || open_cases_++ != 0)
            return;
        ++reached_;
        running_ = &tu;
    }
    void test_unit_finish(test_unit const& tu, unsigned long) override {
        if (tu.unit_type == unit_type_case && open_cases_ > 0 && --open_cases_ == 0)
            running_ = nullptr;
    }
    void test_unit_skipped(test_unit const& tu) override {
        if (open_cases_ != 0)
            return;
        test_case_counter counter;
        traverse_test_tree(tu.identifier, counter);
        reached_ += counter.case_count;
    }
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

    // The line that follows the report when the run stopped before some of its cases.
    void write_stop(std::ostream& os) const {
        unsigned long const not_run = cases_ > reached_ ? cases_ - reached_ : 0;
        if (reason_.empty() || not_run == 0)
            return;
        os << "*** " + std::to_string(not_run) + (not_run == 1 ? " test case" : " test cases") +
                  " did not run: " + reason_
           << std::endl;
    }

private:
    unsigned long runs_ = 0;
    unsigned long cases_ = 0;
    // Counted also by checks on other threads than the case's.
    std::atomic<unsigned long> failures_{0};
    unsigned long reached_ = 0;
    unsigned long open_cases_ = 0;
    test_unit const* running_ = nullptr;
    std::string reason_;
};

// After a shuffled run that failed: the option that runs the cases in the same order again.
void write_reproduction(std::ostream& os) {
    unsigned int const seed = ut_detail::shuffle_seed();
    if (seed == 0 || results_collector.results(framework::master_test_suite().identifier).passed())
        return;
    os << "*** the cases ran in a shuffled order; --random=" + std::to_string(seed) +
              " runs them in this order again"
       << std::endl;
}

struct state {
    std::string junit_path;
    std::ofstream junit_file;
    std::unique_ptr<junit_log> junit;
    case_timer case_times;
    bool registered_cases_only = false;
    run_watcher run_watch;
    unsigned long iteration = 1;
};

state& s_control_impl() {
    static state the_state;
    return the_state;
}

// The environment variable's value; empty when it is not set.
std::string environment(char const* name) {
    char const* const value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void touch(std::string const& path) {
    if (!path.empty())
        std::ofstream(path, std::ios::app);
}

[[noreturn]] void refuse_junit(state const& s) {
    throw setup_error("cannot write the JUnit file " + s.junit_path);
}

void start_junit(state& s) {
    std::string path = runtime_config::junit_file().to_string<std::string>();
    if (path.empty())
        path = environment("XML_OUTPUT_FILE");
    if (path.empty())
        return;
    s.junit_path = path;
    s.junit_file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!s.junit_file)
        refuse_junit(s);
    s.junit.reset(new junit_log(s.junit_file));
    framework::register_observer(*s.junit);
}

// The listing that --list_content asks for, to the standard output or to --list_file (which
// nothing else the program prints can disturb); false when none is asked.
bool list_if_asked() {
    runtime_config::content_listing const listing = runtime_config::list_content();
    if (listing == runtime_config::content_listing::none)
        return false;
    std::string const path = runtime_config::list_file().to_string<std::string>();
    std::ofstream file;
    if (!path.empty()) {
        file.open(path);
        if (!file)
            throw setup_error("cannot write the listing file " + path);
    }
    std::ostream& os = path.empty() ? std::cout : file;
    if (listing == runtime_config::content_listing::tree)
        list_test_tree(os, framework::master_test_suite());
    else if (listing == runtime_config::content_listing::json)
        list_test_json(os, framework::master_test_suite(), runtime_config::time_limit());
    else
        list_test_paths(os, framework::master_test_suite());
    if (!path.empty() && !file)
        throw setup_error("cannot write the listing file " + path);
    return true;
}

} // namespace control
} // namespace ut_detail

namespace run_control {

void answer_help() {
    if (!runtime_config::show_help())
        return;
    runtime_config::write_help(std::cout);
    std::exit(exit_success);
}

void prepare() {
    test_unit& root = framework::get_mutable(framework::master_test_suite().identifier);
    select_test_units(static_cast<test_suite&>(root), runtime_config::test_to_run(),
                      runtime_config::shard_index(), runtime_config::shard_count());
    if (ut_detail::control::list_if_asked())
        std::exit(exit_success);
    ut_detail::control::state& s = ut_detail::control::s_control_impl();
    ut_detail::control::start_junit(s);
    if (runtime_config::durations() > 0)
        framework::register_observer(s.case_times);
    if (s.registered_cases_only || runtime_config::abort_after() > 0)
        framework::register_observer(s.run_watch);
    // Under Bazel: the program can shard, and a premature exit is visible until finish().
    ut_detail::control::touch(ut_detail::control::environment("TEST_SHARD_STATUS_FILE"));
    ut_detail::control::touch(ut_detail::control::environment("TEST_PREMATURE_EXIT_FILE"));
}

void finish() {
    ut_detail::control::state& s = ut_detail::control::s_control_impl();
    if (s.registered_cases_only && runtime_config::report_level() != report_none) {
        s.run_watch.write_stop(std::cerr);
        ut_detail::control::write_reproduction(std::cerr);
    }
    if (runtime_config::durations() > 0)
        s.case_times.write_slowest(std::cerr, runtime_config::durations());
    std::string const premature_exit = ut_detail::control::environment("TEST_PREMATURE_EXIT_FILE");
    if (!premature_exit.empty())
        std::remove(premature_exit.c_str());
    // A write that failed on the way, or the last one when the file closes, leaves the file
    // incomplete: that is an error, not a run that passed.
    if (!s.junit_file.is_open())
        return;
    s.junit_file.close();
    if (s.junit_file.fail())
        ut_detail::control::refuse_junit(s);
}

void registered_cases_only() { ut_detail::control::s_control_impl().registered_cases_only = true; }

std::string stop_reason(test_unit const* running_case) {
    if (failure_limit_reached()) {
        unsigned long const limit = runtime_config::abort_after();
        std::string const count = std::to_string(limit);
        return "the run stopped after " + count +
               (limit == 1 ? " failed assertion or error" : " failed assertions and errors") +
               " (--abort_after=" + count + ")";
    }
    if (running_case == nullptr)
        return "the run stopped early";
    return "the run stopped at a fatal error in " + ut_detail::describe_unit(*running_case);
}

bool failure_limit_reached() {
    unsigned long const limit = runtime_config::abort_after();
    return limit > 0 && ut_detail::control::s_control_impl().run_watch.failures() >= limit;
}

bool next_iteration(unsigned long iteration, unit_id root, bool outermost) {
    if (!outermost)
        return iteration == 1;
    ut_detail::control::state& s = ut_detail::control::s_control_impl();
    bool const until_failure = runtime_config::repeat_until_failure();
    unsigned long const iterations = runtime_config::repeat();
    bool const repeats = until_failure || iterations > 1;
    if (iteration > 1 &&
        (!repeats || (until_failure ? !results_collector.results(root).passed() : iteration > iterations)))
        return false;
    s.iteration = iteration;
    s.run_watch.next_iteration();
    if (repeats && runtime_config::log_format() == output_plain)
        std::cout << "Iteration " + std::to_string(iteration) +
                         (until_failure ? " (until an iteration fails)\n"
                                        : " of " + std::to_string(iterations) + "\n")
                  << std::flush;
    return true;
}

unsigned long iteration() { return ut_detail::control::s_control_impl().iteration; }

} // namespace run_control
} // namespace unit_test
} // namespace orvel

#endif
