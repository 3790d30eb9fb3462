// Checks made on other threads than the one running the test case: counted once each for that
// case, written as whole entries, and a failed critical check ends only its own thread's work.

#include <orvel/test.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "support/log_capture.hpp"
#include "support/test_tree.hpp"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) { return nullptr; }

namespace {

using namespace orvel::unit_test;
using test_support::make_case;

constexpr int worker_count = 8;
constexpr int checks_per_worker = 100000;
// Of every 1000 checks of a worker, one fails at check level and one at warning level.
constexpr int failing_slot = 7;
constexpr int warning_slot = 500;
constexpr int main_thread_checks = 100000;

// Every kind of check, passing, except at the two failing slots; the failed check's value names the
// worker and the iteration.
void worker_checks(int worker) {
    for (int i = 0; i < checks_per_worker; ++i) {
        long const tag = worker * 1000000L + i;
        switch (i % 1000) {
        case failing_slot:
            ORVEL_CHECK_EQUAL(tag, -1L);
            break;
        case warning_slot:
            ORVEL_WARN(tag < 0);
            break;
        default:
            switch (i % 4) {
            case 0:
                ORVEL_CHECK(tag >= 0);
                break;
            case 1:
                ORVEL_CHECK_EQUAL(tag, tag);
                break;
            case 2:
                ORVEL_REQUIRE(tag >= 0);
                break;
            default:
                ORVEL_WARN(tag >= 0);
                break;
            }
        }
    }
}

class threads_fixture : public ::testing::TestWithParam<output_format> {
protected:
    // Runs body as the case "threads" and returns its record.
    template <typename Body>
    test_results run_case(Body body) {
        test_case* const tc = make_case("threads", body);
        framework::run(tc, false);
        return results_collector.results(tc->identifier);
    }

    test_support::library_log_capture log_{level_warning, GetParam()};
    std::ostringstream& log_output = log_.stream();
};

// What the log of the case must consist of: its start, then only whole entries of the failed
// checks and warnings one after another, then its end.
struct log_shape {
    std::string start;
    std::regex entry;
    std::string end;
};

log_shape shape_of(output_format format) {
    if (format == output_plain)
        return {
            "Running 1 test case...\n",
            std::regex(".*threads_test\\.cpp\\(\\d+\\): (?:error in \"threads\": check tag == -1L failed "
                       "\\[(\\d+) != -1\\]|warning in \"threads\": condition tag < 0 is not satisfied)\n"),
            ""};
    return {"<TestLog>",
            std::regex("<(?:Error file=\"[^\"]*threads_test\\.cpp\" line=\"\\d+\">check tag == -1L failed "
                       "\\[(\\d+) != -1\\]</Error>|Warning file=\"[^\"]*threads_test\\.cpp\" line=\"\\d+\">"
                       "condition tag &lt; 0 is not satisfied</Warning>)"),
            "</TestLog>"};
}

TEST_P(threads_fixture, eight_threads_of_checks_are_counted_once_and_written_whole) {
    test_results const results = run_case([] {
        std::vector<std::thread> workers;
        for (int w = 0; w < worker_count; ++w)
            workers.emplace_back(worker_checks, w);
        // Meanwhile the case's own thread checks too, on its fast path.
        for (int i = 0; i < main_thread_checks; ++i)
            ORVEL_CHECK(i >= 0);
        for (std::thread& worker : workers)
            worker.join();
    });

    unsigned long const failures_per_worker = checks_per_worker / 1000;
    EXPECT_EQ(results.assertions_failed, worker_count * failures_per_worker);
    // Failed warnings are not counted; the collector adds its own check at the end of the case.
    EXPECT_EQ(results.assertions_passed,
              worker_count * (checks_per_worker - 2 * failures_per_worker) + main_thread_checks + 1);

    std::string const log = log_output.str();
    log_shape const shape = shape_of(GetParam());
    ASSERT_EQ(log.compare(0, shape.start.size(), shape.start), 0) << log.substr(0, 200);
    std::set<std::string> failed_tags;
    unsigned long warnings = 0;
    std::string::const_iterator at = log.begin() + static_cast<long>(shape.start.size());
    std::smatch match;
    while (std::regex_search(at, log.end(), match, shape.entry, std::regex_constants::match_continuous)) {
        if (match[1].matched)
            failed_tags.insert(match[1].str());
        else
            ++warnings;
        at = match[0].second;
    }
    EXPECT_EQ(std::string(at, log.end()), shape.end) << "text that is not a whole entry";
    EXPECT_EQ(warnings, worker_count * failures_per_worker);
    std::set<std::string> expected_tags;
    for (int w = 0; w < worker_count; ++w)
        for (int i = failing_slot; i < checks_per_worker; i += 1000)
            expected_tags.insert(std::to_string(w * 1000000L + i));
    EXPECT_EQ(failed_tags, expected_tags);
}

INSTANTIATE_TEST_SUITE_P(formats, threads_fixture, ::testing::Values(output_plain, output_xml));

TEST_P(threads_fixture, a_failed_require_on_another_thread_ends_that_thread_s_work_and_aborts_the_case) {
    bool aborted_in_worker = false;
    bool ran_past_it = false;
    test_results const results = run_case([&] {
        std::thread worker([&] {
            try {
                ORVEL_REQUIRE(1 + 1 == 3);
                ran_past_it = true;
            } catch (orvel::execution_aborted const&) {
                aborted_in_worker = true;
            }
        });
        worker.join();
        ORVEL_CHECK(true);
    });
    EXPECT_TRUE(aborted_in_worker);
    EXPECT_FALSE(ran_past_it);
    EXPECT_TRUE(results.aborted);
    EXPECT_EQ(results.assertions_failed, 1u);
    // The case's own check after the join, and the collector's check (which holds: it was aborted).
    EXPECT_EQ(results.assertions_passed, 2u);
    EXPECT_NE(log_output.str().find("1 + 1 == 3"), std::string::npos) << log_output.str();
}

// A value whose printing waits until it is let go, as a printer that blocks on a lock of the code
// under test would. Printed in a context line, it runs while the failure entry it belongs to is
// being written.
struct held_printing {
    static std::atomic<bool> printing;
    static std::atomic<bool> let_go;
    friend std::ostream& operator<<(std::ostream& os, held_printing const&) {
        printing = true;
        while (!let_go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return os << "held";
    }
};
std::atomic<bool> held_printing::printing{false};
std::atomic<bool> held_printing::let_go{false};

// Waits up to five seconds for the flag.
bool becomes_true(std::atomic<bool> const& flag) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// The log is not held while a context expression runs: a thread whose failed check comes while a
// context line is being printed on another thread writes its entry at once, and both entries are
// written whole.
TEST_P(threads_fixture, a_blocking_context_expression_holds_up_no_other_thread_s_entry) {
    std::atomic<bool> waiter_done{false};
    bool done_before_let_go = false;
    held_printing::printing = false;
    held_printing::let_go = false;
    test_results const results = run_case([&] {
        std::thread holder([] {
            ORVEL_CONTEXT(held_printing());
            ORVEL_CHECK(1 + 1 == 3);
        });
        bool const printing = becomes_true(held_printing::printing);
        std::thread waiter([&] {
            ORVEL_CHECK_EQUAL(1, 2);
            waiter_done = true;
        });
        done_before_let_go = printing && becomes_true(waiter_done);
        held_printing::let_go = true;
        holder.join();
        waiter.join();
    });
    EXPECT_TRUE(done_before_let_go) << "a check on another thread waited for a context expression";
    EXPECT_EQ(results.assertions_failed, 2u);
    std::string const text = log_.text();
    std::size_t const waiting = text.find("1 != 2");
    std::size_t const held = text.find("1 + 1 == 3");
    ASSERT_NE(waiting, std::string::npos) << text;
    ASSERT_NE(held, std::string::npos) << text;
    EXPECT_LT(waiting, held) << text;
    EXPECT_NE(text.find("held", held), std::string::npos) << text;
}

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// An output stream that keeps the writes of one thread (the holder) waiting until it is let go, as
// a pipe that nobody reads would: the log writes an entry while it holds itself.
class held_stream_buf : public std::stringbuf {
public:
    std::atomic<std::thread::id> holder{};
    std::atomic<bool> writing{false};
    std::atomic<bool> let_go{false};

protected:
    std::streamsize xsputn(char const* s, std::streamsize n) override {
        hold();
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        hold();
        return std::stringbuf::overflow(c);
    }

private:
    void hold() {
        if (std::this_thread::get_id() != holder.load())
            return;
        writing = true;
        while (!let_go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// A thread whose failed check finds the log held by another thread's entry being written waits for
// it without spending the processor: it blocks until that entry is written.
TEST_P(threads_fixture, a_check_waiting_for_a_held_log_blocks_instead_of_spinning) {
    held_stream_buf held;
    std::ostream held_stream(&held);
    unit_test_log.set_stream(held_stream);
    double waiter_cpu = 0;
    std::atomic<bool> waiter_done{false};
    bool writing = false;
    bool done_before_let_go = true;
    test_results const results = run_case([&] {
        std::thread holder([&held] {
            held.holder = std::this_thread::get_id();
            ORVEL_CHECK(1 + 1 == 3);
        });
        writing = becomes_true(held.writing);
        std::thread waiter([&] {
            double const before = thread_cpu_seconds();
            ORVEL_CHECK_EQUAL(1, 2);
            waiter_cpu = thread_cpu_seconds() - before;
            waiter_done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        done_before_let_go = waiter_done;
        held.let_go = true;
        holder.join();
        waiter.join();
    });
    unit_test_log.set_stream(log_output);
    EXPECT_TRUE(writing) << "the holder's entry was never written";
    EXPECT_FALSE(done_before_let_go) << "the waiting check did not wait for the log";
    EXPECT_LT(waiter_cpu, 0.1);
    EXPECT_EQ(results.assertions_failed, 2u);
    std::string const text = held.str();
    std::size_t const first = text.find("1 + 1 == 3");
    std::size_t const second = text.find("1 != 2");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
}

// What the context expression below prints, after checking.
char const* checked(int thread, int i) {
    ORVEL_CHECK(i >= 0);
    ORVEL_CHECK_EQUAL(thread, -1);
    return "";
}

std::size_t count_of(std::string const& text, std::string const& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A context expression that makes checks of its own, on threads that log failures all the while:
// the checks lock and the log's are always taken in the same order, so nothing deadlocks (and the
// thread sanitizer sees no inversion), and every entry is written whole.
TEST_P(threads_fixture, context_expressions_that_check_while_other_threads_log_deadlock_nothing) {
    constexpr int rounds = 200;
    test_results const results = run_case([&] {
        auto const checking_context = [](int thread, int i) {
            ORVEL_CONTEXT("round " << i << checked(thread, i));
            ORVEL_CHECK_EQUAL(i, -1);
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t, &checking_context] {
                for (int i = 0; i < rounds; ++i)
                    checking_context(t, i);
            });
        for (std::thread& t : threads)
            t.join();
    });
    // Each round: the failed check, and the failed check of its context expression.
    EXPECT_EQ(results.assertions_failed, 4u * rounds * 2);
    std::string const text = log_.text();
    EXPECT_EQ(count_of(text, "check i == -1 failed"), 4u * rounds) << text.substr(0, 2000);
    EXPECT_EQ(count_of(text, "check thread == -1 failed"), 4u * rounds) << text.substr(0, 2000);
    EXPECT_EQ(count_of(text, "round "), 4u * rounds) << text.substr(0, 2000);
}

} // namespace
