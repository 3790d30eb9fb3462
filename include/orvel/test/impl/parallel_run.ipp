#ifndef ORVEL_TEST_IMPL_PARALLEL_RUN_IPP
#define ORVEL_TEST_IMPL_PARALLEL_RUN_IPP

#include <orvel/test/detail/parallel_run.hpp>

#include <orvel/test/detail/parallel_supervisor.hpp>

#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parallel {

// The name of a signal that may end a worker; its number for the others.
std::string signal_name(int sig) {
    struct named {
        int number;
        char const* name;
    };
    static named const names[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},
                                  {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"},
                                  {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},
                                  {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTRAP, "SIGTRAP"},
                                  {SIGQUIT, "SIGQUIT"}, {SIGSYS, "SIGSYS"},   {SIGUSR1, "SIGUSR1"},
                                  {SIGUSR2, "SIGUSR2"}, {SIGXCPU, "SIGXCPU"}};
    for (named const& n : names)
        if (n.number == sig)
            return n.name;
    return "signal " + std::to_string(sig);
}

// How a process ended: "by signal SIGSEGV" or "with exit status 0".
std::string ending_of(int status) {
    if (WIFSIGNALED(status))
        return "by signal " + signal_name(WTERMSIG(status));
    return "with exit status " + std::to_string(WEXITSTATUS(status));
}

// Makes a case the current one while it is merged, for what its entries say of it.
class current_case_scope {
public:
    explicit current_case_scope(unit_id id) { make_current_case(id); }
    current_case_scope(current_case_scope const&) = delete;
    current_case_scope& operator=(current_case_scope const&) = delete;
    ~current_case_scope() { make_current_case(invalid_unit_id); }
};

// A case waits for the walk when it or a suite above it has prerequisites.
bool supervisor::gated(unit_id id) const {
    while (id != invalid_unit_id) {
        test_unit const& tu = framework::get<test_unit>(id);
        if (!tu.prerequisites.empty())
            return true;
        if (id == root_)
            return false;
        id = tu.parent_id;
    }
    return false;
}

void supervisor::start_worker(worker& w) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw setup_error("cannot connect to a worker process");
    w.out_fd = anonymous_file();
    w.err_fd = anonymous_file();
    flush_standard_streams();
    pid_t const pid = ::fork();
    if (pid < 0)
        throw setup_error("cannot start a worker process");
    if (pid == 0) {
        ::close(pair[0]);
        for (worker const& other : workers_)
            if (&other != &w && other.channel >= 0) {
                ::close(other.channel);
                ::close(other.out_fd);
                ::close(other.err_fd);
            }
        ::dup2(w.out_fd, STDOUT_FILENO);
        ::dup2(w.err_fd, STDERR_FILENO);
        worker_loop(pair[1], w.out_fd, w.err_fd);
    }
    ::close(pair[1]);
    w.pid = pid;
    w.channel = pair[0];
    w.ended = false;
}

// The worker's connection closes, which ends it; the cases it had not started go back to be handed
// out again. Returns how the worker ended, as waitpid tells it.
int supervisor::end_worker(worker& w) {
    if (w.channel < 0)
        return 0;
    retry_.insert(retry_.begin(), w.cases.begin(), w.cases.end());
    w.cases.clear();
    w.ended = false;
    ::close(w.channel);
    ::close(w.out_fd);
    ::close(w.err_fd);
    w.channel = w.out_fd = w.err_fd = -1;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void supervisor::stop_workers() {
    for (worker& w : workers_) {
        if (!w.cases.empty() && w.pid > 0)
            ::kill(w.pid, SIGKILL);
        end_worker(w);
    }
}

// The next case to hand out, if the walk allows one: first those a worker that ended had not
// started, then the queue.
unit_id supervisor::next_case() {
    if (!retry_.empty())
        return retry_.front();
    while (next_ < steps_.size() &&
           (!is_test_case_id(steps_[next_]) || framework::get<test_case>(steps_[next_]).is_disabled()))
        ++next_;
    if (next_ == steps_.size())
        return invalid_unit_id;
    unit_id const id = steps_[next_];
    return gated(id) && id != reached_ ? invalid_unit_id : id;
}

// The deadline of a worker's first case starts now.
void supervisor::start_deadline(worker& w) {
    w.killed_at_deadline = false;
    w.has_deadline = false;
    if (w.cases.empty())
        return;
    test_case const& tc = framework::get<test_case>(w.cases.front());
    unsigned int const limit = tc.time_limit != 0 ? tc.time_limit : runtime_config::time_limit();
    w.has_deadline = limit != 0;
    w.deadline_cause = "the worker process was ended by the supervisor " +
                       std::to_string(deadline_margin_seconds) + " s after the time limit of the test case";
    w.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit + deadline_margin_seconds);
}

// Hands the next cases to the workers, as far as the walk allows, each worker a few ahead so that
// it never waits for the supervisor between two cases. A gated case goes to a worker alone.
void supervisor::dispatch() {
    if (ending_ != 0)
        return;
    for (bool handed = true; handed;) {
        handed = false;
        for (worker& w : workers_) {
            if (w.ended || w.cases.size() >= cases_ahead || (!w.cases.empty() && gated(w.cases.back())))
                continue;
            unit_id const id = next_case();
            if (id == invalid_unit_id)
                return;
            if (!w.cases.empty() && gated(id))
                continue;
            if (!retry_.empty())
                retry_.pop_front();
            else
                ++next_;
            if (w.channel < 0)
                start_worker(w);
            std::uint64_t const wire = id;
            w.cases.push_back(id);
            if (w.cases.size() == 1)
                start_deadline(w);
            handed = true;
            // A worker that has ended may still have messages to read; its end is found there.
            if (!send_all(w.channel, reinterpret_cast<char const*>(&wire), sizeof wire)) {
                w.cases.pop_back();
                retry_.push_front(id);
                w.ended = true;
            }
        }
    }
}

// The case a worker was running ends with the worker.
void supervisor::lose_case(worker& w, std::string const& cause) {
    outcome o;
    o.lost = true;
    o.out_text = file_contents(w.out_fd);
    o.err_text = file_contents(w.err_fd);
    unit_id const id = w.cases.front();
    w.cases.pop_front();
    int const status = end_worker(w);
    o.cause = cause.empty() ? "the worker process ended " + ending_of(status) : cause;
    arrived_[id] = std::move(o);
}

void supervisor::take_from(worker& w) {
    outcome o;
    if (!receive_message(w.channel, o.message)) {
        lose_case(w, w.killed_at_deadline ? w.deadline_cause : std::string());
        return;
    }
    message_reader in(o.message);
    unit_id const id = static_cast<unit_id>(in.number());
    bool const fatal = in.number() != 0;
    w.cases.pop_front();
    arrived_[id] = std::move(o);
    // After a fatal error the worker has ended; once the run is ending, it must start nothing more.
    if (fatal || (ending_ != 0 && !w.cases.empty()) || (w.ended && w.cases.empty())) {
        if (!fatal)
            ::kill(w.pid, SIGKILL);
        end_worker(w);
        return;
    }
    start_deadline(w);
}

// Waits for a message or the end of a busy worker, or for a deadline to pass.
void supervisor::serve() {
    note_ending();
    std::vector<pollfd> polled;
    std::vector<worker*> owners;
    auto const now = std::chrono::steady_clock::now();
    int timeout = -1;
    for (worker& w : workers_) {
        if (w.cases.empty())
            continue;
        if (w.has_deadline && !w.killed_at_deadline) {
            if (w.deadline <= now) {
                ::kill(w.pid, SIGKILL);
                w.killed_at_deadline = true;
            } else {
                auto const left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count() + 1;
                if (timeout < 0 || left < timeout)
                    timeout = static_cast<int>(left);
            }
        }
        polled.push_back({w.channel, POLLIN, 0});
        owners.push_back(&w);
    }
    if (polled.empty())
        return;
    // The wait is short enough to see soon an ending signal that came just before it.
    if (timeout < 0 || timeout > ending_check_ms)
        timeout = ending_check_ms;
    int const ready = ::poll(polled.data(), polled.size(), timeout);
    note_ending();
    if (ready <= 0)
        return;
    for (std::size_t i = 0; i < polled.size(); ++i)
        if (polled[i].revents != 0)
            take_from(*owners[i]);
}

// A signal asked the run to end: the running cases get it too, so that each ends as a case the
// signal ended does in a serial run, and no case starts any more. A worker that does not end its
// case within the margin is ended.
void supervisor::note_ending() {
    if (ending_ == 0 && (ending_ = ending_signal()) != 0)
        pass_on_ending();
}

void supervisor::pass_on_ending() {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_margin_seconds);
    for (worker& w : workers_) {
        if (w.cases.empty())
            continue;
        ::kill(w.pid, ending_);
        if (!w.killed_at_deadline && (!w.has_deadline || deadline < w.deadline)) {
            w.has_deadline = true;
            w.deadline = deadline;
            w.deadline_cause = "the worker process was ended by the supervisor " +
                               std::to_string(deadline_margin_seconds) + " s after " + signal_name(ending_) +
                               " asked the run to end";
        }
    }
}

bool supervisor::is_running(unit_id id) const {
    for (worker const& w : workers_)
        for (unit_id const handed : w.cases)
            if (handed == id)
                return true;
    return false;
}

void supervisor::run_case(test_case const& tc) {
    reached_ = tc.identifier;
    dispatch();
    auto found = arrived_.find(tc.identifier);
    while (found == arrived_.end()) {
        // Once the run is ending, a case that never started is not reached, as in a serial run.
        if (ending_ != 0 && !is_running(tc.identifier))
            return;
        serve();
        dispatch();
        found = arrived_.find(tc.identifier);
    }
    outcome const o = std::move(found->second);
    arrived_.erase(found);
    current_case_scope const current(tc.identifier);
    if (o.lost)
        merge_lost(tc, o);
    else
        merge(tc, o);
    dispatch();
}

// Past the steps of a suite the walk skips; its cases are never handed out. Returns the place of
// the suite's finish step.
std::size_t supervisor::skip_suite(std::size_t at) {
    unit_id const finish = steps_[at] | finish_mark;
    while (steps_[at] != finish)
        ++at;
    pass_over(at);
    return at;
}

// The walk has passed the step at `at` without running it: what is handed out starts after it.
// Nothing after the walk's place was handed out yet, as the steps it skips are gated.
void supervisor::pass_over(std::size_t at) {
    if (next_ <= at)
        next_ = at + 1;
}

void supervisor::run() {
    planner plan(steps_);
    traverse_test_tree(root_, plan);
    test_case_counter counter;
    traverse_test_tree(root_, counter);
    unsigned long const jobs = runtime_config::jobs();
    workers_.resize(jobs < counter.case_count ? jobs : counter.case_count);
    dispatch();
    for (std::size_t at = 0; at < steps_.size(); ++at) {
        unit_id const id = steps_[at];
        if (is_test_case_id(id) && (id & finish_mark) == 0) {
            test_case const& tc = framework::get<test_case>(id);
            if (tc.is_disabled() || !tc.check_dependencies()) {
                pass_over(at);
                walk_.visit(tc);
            } else {
                run_case(tc);
            }
        } else if ((id & finish_mark) == 0) {
            if (!walk_.test_suite_start(framework::get<test_suite>(id)))
                at = skip_suite(at);
        } else {
            walk_.test_suite_finish(framework::get<test_suite>(id & ~finish_mark));
        }
    }
}

} // namespace parallel

bool runs_in_workers(unit_id root) {
    if (runtime_config::jobs() == 0)
        return false;
    test_case_counter counter;
    traverse_test_tree(root, counter);
    return counter.case_count > 1;
}

void run_in_workers(unit_id root, test_tree_visitor& walk) {
    parallel::supervisor s(root, walk);
    s.run();
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
