#ifndef ORVEL_TEST_DETAIL_PARALLEL_SUPERVISOR_HPP
#define ORVEL_TEST_DETAIL_PARALLEL_SUPERVISOR_HPP

// The supervisor of a parallel run, shared by the files that hand out and merge the cases
// (parallel_run, parallel_merge), and the loop of its workers (parallel_worker).

#include <orvel/test/detail/parallel_messages.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parallel {

// The loop of a worker process: takes case identifiers from the supervisor until it closes the
// connection, runs each and sends back its message: identifier, whether it ended fatally, its
// results record, its standard output and error, its records. A fatal error leaves the process in
// a state not to be trusted, so the worker ends after reporting it.
[[noreturn]] void worker_loop(int channel, int out_fd, int err_fd);

struct worker {
    pid_t pid = -1;
    int channel = -1;
    int out_fd = -1;
    int err_fd = -1;
    // The cases handed to the worker, the one it is running first.
    std::deque<unit_id> cases;
    // The deadline of the first case, from when the supervisor learnt that it started.
    std::chrono::steady_clock::time_point deadline;
    bool has_deadline = false;
    bool killed_at_deadline = false;
    // Set when a case could not be sent: the worker has ended.
    bool ended = false;
    // Why the supervisor ends the worker at its deadline.
    std::string deadline_cause;
};

// What came back of a case: the worker's message, or how the worker ended.
struct outcome {
    std::string message;
    bool lost = false;
    std::string cause;
    std::string out_text;
    std::string err_text;
};

// The time a worker gets beyond a case's time limit before the supervisor ends it: the case's
// own monitor reports the time-out within that margin unless the case keeps it from doing so.
constexpr int deadline_margin_seconds = 2;

// How many cases a worker is handed before it has finished the first.
constexpr std::size_t cases_ahead = 4;

// How often, in milliseconds, a supervisor waiting for its workers looks for an ending signal.
constexpr int ending_check_ms = 100;

class supervisor {
public:
    supervisor(unit_id root, test_tree_visitor& walk) : root_(root), walk_(walk) {}
    supervisor(supervisor const&) = delete;
    supervisor& operator=(supervisor const&) = delete;
    ~supervisor() { stop_workers(); }

    void run();

private:
    // The walk as a list of steps: a case's identifier, a suite's for its start, and a suite's with
    // finish_mark for its finish; 8 bytes a step, as the list is as long as the tree.
    static constexpr unit_id finish_mark = ~(~unit_id(0) >> 1);

    class planner : public test_tree_visitor {
    public:
        explicit planner(std::vector<unit_id>& steps) : steps_(steps) {}
        void visit(test_case const& tc) override { steps_.push_back(tc.identifier); }
        // A disabled suite is skipped whole: its finish step follows at once.
        bool test_suite_start(test_suite const& ts) override {
            steps_.push_back(ts.identifier);
            if (!ts.is_disabled())
                return true;
            steps_.push_back(ts.identifier | finish_mark);
            return false;
        }
        void test_suite_finish(test_suite const& ts) override {
            steps_.push_back(ts.identifier | finish_mark);
        }

    private:
        std::vector<unit_id>& steps_;
    };

    bool gated(unit_id id) const;
    void start_worker(worker& w);
    int end_worker(worker& w);
    void stop_workers();
    unit_id next_case();
    void start_deadline(worker& w);
    void dispatch();
    void serve();
    void take_from(worker& w);
    void lose_case(worker& w, std::string const& cause);
    void note_ending();
    void pass_on_ending();
    bool is_running(unit_id id) const;
    void merge(test_case const& tc, outcome const& o);
    void merge_lost(test_case const& tc, outcome const& o);
    void replay(message_reader& in);
    void run_case(test_case const& tc);
    std::size_t skip_suite(std::size_t at);
    void pass_over(std::size_t at);

    unit_id root_;
    test_tree_visitor& walk_;
    std::vector<unit_id> steps_;
    // The step of the next case to hand out.
    std::size_t next_ = 0;
    unit_id reached_ = invalid_unit_id;
    std::vector<worker> workers_;
    std::map<unit_id, outcome> arrived_;
    std::deque<unit_id> retry_;
    // The signal that asked the run to end; 0 while none did.
    int ending_ = 0;
};

} // namespace parallel
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
