#ifndef ORVEL_TEST_IMPL_PARALLEL_RUN_IPP
#define ORVEL_TEST_IMPL_PARALLEL_RUN_IPP

#include <orvel/test/detail/parallel_run.hpp>

#include <orvel/test/detail/entry_relay.hpp>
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

// What a worker records of a case, in the order it happened: the observer events the supervisor
// replays to its observers other than the log and the collector, and the entries the log handed
// its formatter, which the supervisor replays to its own formatter for what captures them (the
// JUnit file). The log's text itself comes back as the worker's standard output.
enum record_kind : unsigned char {
    rec_unit_start,
    rec_unit_finish,
    rec_unit_skipped,
    rec_unit_aborted,
    rec_test_aborted,
    rec_assertion_failed,
    rec_exception_caught,
    rec_log_exception,
    rec_entry_start,
    rec_entry_value,
    rec_entry_context,
    rec_entry_finish
};

// A message in the byte form the two processes exchange: numbers as 8 bytes, texts as a length
// and their bytes. Both sides are the same executable, so the native byte order is the format.
class message_writer {
public:
    void number(std::uint64_t n) { bytes_.append(reinterpret_cast<char const*>(&n), sizeof n); }
    void kind(record_kind k) { bytes_.push_back(static_cast<char>(k)); }
    void text(const_string t) {
        number(t.size());
        bytes_.append(t.begin(), t.size());
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

class message_reader {
public:
    explicit message_reader(std::string const& bytes)
        : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool done() const { return at_ >= end_; }
    std::uint64_t number() {
        std::uint64_t n = 0;
        if (end_ - at_ >= static_cast<std::ptrdiff_t>(sizeof n))
            std::memcpy(&n, at_, sizeof n);
        at_ += sizeof n;
        return n;
    }
    record_kind kind() { return static_cast<record_kind>(*at_++); }
    std::string text() {
        std::size_t const n = static_cast<std::size_t>(number());
        std::size_t const available = at_ < end_ ? static_cast<std::size_t>(end_ - at_) : 0;
        std::string t(at_, n < available ? n : available);
        at_ += n;
        return t;
    }

private:
    char const* at_;
    char const* end_;
};

// Records the observer events of a case in a worker.
class event_recorder : public test_observer {
public:
    explicit event_recorder(message_writer& out) : out_(out) {}

    void test_aborted() override { out_.kind(rec_test_aborted); }
    void test_unit_start(test_unit const& tu) override { unit(rec_unit_start, tu); }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        unit(rec_unit_finish, tu);
        out_.number(elapsed);
    }
    void test_unit_skipped(test_unit const& tu) override { unit(rec_unit_skipped, tu); }
    void test_unit_aborted(test_unit const& tu) override { unit(rec_unit_aborted, tu); }
    void assertion_result(bool passed) override {
        if (!passed)
            out_.kind(rec_assertion_failed);
    }
    void exception_caught(execution_exception const& ex) override {
        out_.kind(rec_exception_caught);
        out_.number(static_cast<std::uint64_t>(ex.kind));
        out_.text(ex.explanation);
    }
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

private:
    void unit(record_kind k, test_unit const& tu) {
        out_.kind(k);
        out_.number(tu.identifier);
    }

    message_writer& out_;
};

// The log's formatter in a worker: writes as the run's format does and records the entries.
class recording_formatter : public unit_test_log_formatter {
public:
    recording_formatter(unit_test_log_formatter* inner, message_writer& out) : inner_(inner), out_(out) {}

    void log_start(std::ostream& os, unsigned long case_count) override { inner_->log_start(os, case_count); }
    void log_finish(std::ostream& os) override { inner_->log_finish(os); }
    void log_build_info(std::ostream& os) override { inner_->log_build_info(os); }
    void test_unit_start(std::ostream& os, test_unit const& tu) override { inner_->test_unit_start(os, tu); }
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override {
        inner_->test_unit_finish(os, tu, duration);
    }
    void test_unit_skipped(std::ostream& os, test_unit const& tu) override {
        inner_->test_unit_skipped(os, tu);
    }
    void log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                       const_string reason) override {
        out_.kind(rec_log_exception);
        out_.text(checkpoint.file_name);
        out_.number(checkpoint.line_number);
        out_.text(checkpoint.message_text);
        out_.text(reason);
        inner_->log_exception(os, checkpoint, reason);
    }
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) override {
        out_.kind(rec_entry_start);
        out_.text(entry.file_name);
        out_.number(entry.line_number);
        out_.number(static_cast<std::uint64_t>(entry.entry_level));
        out_.number(static_cast<std::uint64_t>(kind));
        inner_->log_entry_start(os, entry, kind);
    }
    void log_entry_value(std::ostream& os, const_string fragment) override {
        out_.kind(rec_entry_value);
        out_.text(fragment);
        inner_->log_entry_value(os, fragment);
    }
    void log_entry_context(std::ostream& os, const_string context_text) override {
        out_.kind(rec_entry_context);
        out_.text(context_text);
        inner_->log_entry_context(os, context_text);
    }
    void log_entry_finish(std::ostream& os) override {
        out_.kind(rec_entry_finish);
        inner_->log_entry_finish(os);
    }
    bool flushes_lines() const override { return inner_->flushes_lines(); }

private:
    std::unique_ptr<unit_test_log_formatter> inner_;
    message_writer& out_;
};

// Writes all of bytes; false when the peer is gone.
bool send_all(int fd, char const* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly size bytes; false at the end of the stream or on an error.
bool receive_all(int fd, char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends a message whose first 8 bytes are kept for its length, in one piece.
bool send_message(int fd, std::string& framed) {
    std::uint64_t const size = framed.size() - sizeof size;
    std::memcpy(&framed[0], &size, sizeof size);
    return send_all(fd, framed.data(), framed.size());
}

bool receive_message(int fd, std::string& payload) {
    std::uint64_t size = 0;
    if (!receive_all(fd, reinterpret_cast<char*>(&size), sizeof size))
        return false;
    payload.resize(static_cast<std::size_t>(size));
    return receive_all(fd, &payload[0], payload.size());
}

// What a file holds, read from its start without moving its offset.
std::string file_contents(int fd) {
    std::string contents;
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        ssize_t const n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return contents;
        contents.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

// An unnamed file for a worker's standard output or error.
int anonymous_file() {
    std::FILE* const f = std::tmpfile();
    if (f == nullptr)
        throw setup_error("cannot make a file for the output of a worker process");
    int const fd = ::dup(::fileno(f));
    std::fclose(f);
    if (fd < 0)
        throw setup_error("cannot make a file for the output of a worker process");
    return fd;
}

void flush_standard_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// What a worker wrote to its output file for the running case, and the file emptied for the next
// one. The worker's writes are the only ones, so the file's offset is its size.
std::string take_output(int fd) {
    if (::lseek(fd, 0, SEEK_CUR) <= 0)
        return std::string();
    std::string text = file_contents(fd);
    if (::ftruncate(fd, 0) == 0)
        ::lseek(fd, 0, SEEK_SET);
    return text;
}

struct results_fields {
    static void write(message_writer& out, test_results const& r) {
        out.number(r.assertions_passed);
        out.number(r.assertions_failed);
        out.number(r.expected_failures);
        out.number(r.test_cases_passed);
        out.number(r.test_cases_failed);
        out.number(r.test_cases_skipped);
        out.number(r.aborted ? 1 : 0);
        out.number(r.skipped ? 1 : 0);
    }
    static test_results read(message_reader& in) {
        test_results r;
        r.assertions_passed = static_cast<unsigned long>(in.number());
        r.assertions_failed = static_cast<unsigned long>(in.number());
        r.expected_failures = static_cast<unsigned long>(in.number());
        r.test_cases_passed = static_cast<unsigned long>(in.number());
        r.test_cases_failed = static_cast<unsigned long>(in.number());
        r.test_cases_skipped = static_cast<unsigned long>(in.number());
        r.aborted = in.number() != 0;
        r.skipped = in.number() != 0;
        return r;
    }
};

// The loop of a worker process: takes case identifiers from the supervisor until it closes the
// connection, runs each and sends back its message: identifier, whether it ended fatally, its
// results record, its standard output and error, its records. A fatal error leaves the process in
// a state not to be trusted, so the worker ends after reporting it.
[[noreturn]] void worker_loop(int channel, int out_fd, int err_fd) {
    message_writer records;
    event_recorder recorder(records);
    framework::reset_observers();
    framework::register_observer(results_collector);
    framework::register_observer(unit_test_log);
    framework::register_observer(recorder);
    unit_test_log_formatter* const inner =
        runtime_config::log_format() == output_xml
            ? static_cast<unit_test_log_formatter*>(new output::xml_log_formatter)
            : new output::compiler_log_formatter;
    unit_test_log.set_formatter(new recording_formatter(inner, records));
    for (;;) {
        std::uint64_t id = 0;
        if (!receive_all(channel, reinterpret_cast<char*>(&id), sizeof id))
            ::_exit(0);
        test_case const& tc = framework::get<test_case>(static_cast<unit_id>(id));
        records.bytes().clear();
        bool const fatal = run_case_here(tc);
        flush_standard_streams();
        message_writer message;
        message.number(0);
        message.number(id);
        message.number(fatal ? 1 : 0);
        results_fields::write(message, results_collector.results(tc.identifier));
        message.text(take_output(out_fd));
        message.text(take_output(err_fd));
        message.bytes().append(records.bytes());
        if (!send_message(channel, message.bytes()) || fatal)
            ::_exit(0);
    }
}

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

void supervisor::replay(message_reader& in) {
    std::vector<test_observer*> targets;
    for (test_observer* o : registered_observers())
        if (o != &unit_test_log && o != &results_collector)
            targets.push_back(o);
    unit_test_log_formatter* const formatter = &formatter_telling_observers();
    std::ostream discarded(nullptr);
    auto const notify = [&](auto event) {
        for (test_observer* o : targets)
            event(*o);
    };
    while (!in.done()) {
        record_kind const k = in.kind();
        switch (k) {
        case rec_unit_start:
        case rec_unit_finish:
        case rec_unit_skipped:
        case rec_unit_aborted: {
            test_unit const& tu = framework::get<test_unit>(static_cast<unit_id>(in.number()));
            if (k == rec_unit_start)
                notify([&](test_observer& o) { o.test_unit_start(tu); });
            else if (k == rec_unit_finish) {
                unsigned long const elapsed = static_cast<unsigned long>(in.number());
                notify([&](test_observer& o) { o.test_unit_finish(tu, elapsed); });
            } else if (k == rec_unit_skipped)
                notify([&](test_observer& o) { o.test_unit_skipped(tu); });
            else
                notify([&](test_observer& o) { o.test_unit_aborted(tu); });
            break;
        }
        case rec_test_aborted:
            notify([](test_observer& o) { o.test_aborted(); });
            break;
        case rec_assertion_failed:
            notify([](test_observer& o) { o.assertion_result(false); });
            break;
        case rec_exception_caught: {
            execution_error const kind = static_cast<execution_error>(in.number());
            std::string const text = in.text();
            execution_exception const ex(kind, const_string(text));
            notify([&](test_observer& o) { o.exception_caught(ex); });
            break;
        }
        case rec_log_exception: {
            log_checkpoint_data checkpoint;
            checkpoint.file_name = in.text();
            checkpoint.line_number = static_cast<unsigned long>(in.number());
            checkpoint.message_text = in.text();
            std::string const reason = in.text();
            formatter->log_exception(discarded, checkpoint, const_string(reason));
            break;
        }
        case rec_entry_start: {
            std::string const file = in.text();
            log_entry_data entry;
            entry.file_name = const_string(file);
            entry.line_number = static_cast<unsigned long>(in.number());
            entry.entry_level = static_cast<log_level>(in.number());
            auto const kind = static_cast<unit_test_log_formatter::log_entry_types>(in.number());
            formatter->log_entry_start(discarded, entry, kind);
            break;
        }
        case rec_entry_value: {
            std::string const fragment = in.text();
            formatter->log_entry_value(discarded, const_string(fragment));
            break;
        }
        case rec_entry_context: {
            std::string const line = in.text();
            formatter->log_entry_context(discarded, const_string(line));
            break;
        }
        case rec_entry_finish:
            formatter->log_entry_finish(discarded);
            break;
        }
    }
}

void write_whole(std::ostream& os, std::string const& text) {
    if (text.empty())
        return;
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    os.flush();
}

void supervisor::merge(test_case const& tc, outcome const& o) {
    message_reader in(o.message);
    in.number();
    in.number();
    test_results const record = results_fields::read(in);
    write_whole(std::cout, in.text());
    write_whole(std::cerr, in.text());
    results_collector.restore_results(tc.identifier, record);
    replay(in);
}

// A case whose worker ended: what it printed, then a fatal error naming the cause, as the
// observers see a case that a fatal error ended.
void supervisor::merge_lost(test_case const& tc, outcome const& o) {
    write_whole(std::cout, o.out_text);
    write_whole(std::cerr, o.err_text);
    std::list<test_observer*> const& observers = registered_observers();
    log_level const threshold = unit_test_log.threshold_level();
    for (test_observer* ob : observers) {
        if (ob == &unit_test_log) {
            // The worker has logged the case's start.
            unit_test_log.set_threshold_level(level_nothing);
            ob->test_unit_start(tc);
            unit_test_log.set_threshold_level(threshold);
        } else if (ob != &results_collector) {
            ob->test_unit_start(tc);
        }
    }
    execution_exception const ex(error_system_fatal, const_string(o.cause));
    test_results record;
    record.skipped = false;
    record.expected_failures = tc.expected_failures;
    record.aborted = true;
    // As an aborted case that finishes: its expected failures count as met.
    record.assertions_passed = 1;
    results_collector.restore_results(tc.identifier, record);
    for (test_observer* ob : observers)
        if (ob != &results_collector) {
            ob->exception_caught(ex);
            ob->test_unit_aborted(tc);
        }
    for (test_observer* ob : observers)
        if (ob != &results_collector)
            ob->test_aborted();
    for (test_observer* ob : observers)
        if (ob != &results_collector)
            ob->test_unit_finish(tc, 0);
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
