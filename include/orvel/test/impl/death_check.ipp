#ifndef ORVEL_TEST_IMPL_DEATH_CHECK_IPP
#define ORVEL_TEST_IMPL_DEATH_CHECK_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/death_check.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <ostream>
#include <regex>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel {

bool process_end::operator()(int wait_status) const {
    if (by_signal_)
        return WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == value_;
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == value_;
}

process_end exited_with(int code) { return process_end(false, code); }

process_end killed_by(int signal) { return process_end(true, signal); }

namespace test_tools {
namespace tt_detail {
namespace death_check {

// How much of the child's standard error a failure shows.
std::size_t const shown_output = 200;

struct signal_name {
    int signal;
    char const* name;
};

signal_name const signal_names[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}, {SIGCHLD, "SIGCHLD"},
    {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},   {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"}, {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"}, {SIGCONT, "SIGCONT"},
    {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"}, {SIGURG, "SIGURG"},   {SIGWINCH, "SIGWINCH"},
};

void print_signal(std::ostream& out, int sig) {
    for (signal_name const& s : signal_names)
        if (s.signal == sig) {
            out << s.name;
            return;
        }
    out << "signal " << sig;
}

// How the child ended, as a failure tells it.
void print_end(std::ostream& out, char statement_end, int wait_status) {
    if (statement_end == death_child::returned)
        out << "did not die";
    else if (statement_end == death_child::threw)
        out << "did not die: the statement threw an exception";
    else if (WIFSIGNALED(wait_status))
        print_signal(out << "killed by ", WTERMSIG(wait_status));
    else
        out << "exited with status " << WEXITSTATUS(wait_status);
}

// The start of a text in double quotes, with escapes for the quote, the backslash and control
// characters; "..." follows when the text goes on.
void print_quoted_start(std::ostream& out, std::string const& text) {
    static char const hex[] = "0123456789abcdef";
    out << '"';
    std::size_t const shown = text.size() < shown_output ? text.size() : shown_output;
    for (std::size_t i = 0; i < shown; ++i) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\r':
            out << "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7f)
                out << "\\x" << hex[c >> 4] << hex[c & 15];
            else
                out << static_cast<char>(c);
        }
    }
    out << '"';
    if (shown < text.size())
        out << "...";
}

// The pattern this thread compiled last, so that a check repeated in a loop compiles it once.
struct compiled_pattern {
    std::string pattern;
    std::regex regex;
    bool valid = false;
};

// Throws std::regex_error for an invalid pattern.
std::regex const& compiled(std::string const& pattern) {
    thread_local compiled_pattern last;
    if (!last.valid || last.pattern != pattern) {
        last.valid = false;
        last.regex = std::regex(pattern, std::regex::ECMAScript);
        last.pattern = pattern;
        last.valid = true;
    }
    return last.regex;
}

// Whether the output matches the pattern; an empty one matches anything.
bool matches(std::string const& output, std::string const& pattern) {
    return pattern.empty() || std::regex_search(output, compiled(pattern));
}

void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe whose ends are not inherited by programs the child executes.
bool open_pipe(int (&ends)[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

// A mark no output is expected to hold: two fixed bytes and ten that differ from check to check,
// drawn from the clock and the place of the check's object. It writes no global state: every page
// the parent writes after a fork costs it a fault.
void make_mark(char (&mark)[death_child::mark_size]) {
    unsigned long long state =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&mark));
    mark[0] = '\0';
    mark[1] = '\x7f';
    for (int i = 2; i < death_child::mark_size;) {
        state += 0x9e3779b97f4a7c15ULL;
        unsigned long long z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        for (int b = 0; b < 8 && i < death_child::mark_size; ++b)
            mark[i++] = static_cast<char>(z >> (8 * b));
    }
}

// Appends everything that arrives on fd until its writers have closed it.
void read_all(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            into.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return;
    }
}

int reap(int child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Blocks the signals that end a guarded call from outside (the time limit's, the run's ending
// ones), keeping the mask before.
void hold_ending_signals(sigset_t& saved) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGALRM, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &saved);
}

// Text written before the fork would otherwise be written again by a child that calls exit.
void flush_standard_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// The child: standard error into the pipe, no monitor, the log's entries on standard error too
// (so that a check failing in the statement is seen there, not in the parent's log). Returns the
// descriptor of the pipe that the end record goes to, one that is not descriptor 2, which the
// statement may close or redirect.
int enter_child(int error_write) {
    ::dup2(error_write, STDERR_FILENO);
    if (error_write == STDERR_FILENO)
        error_write = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    leave_monitor_in_child();
    unit_test::unit_test_log.set_stream(std::cerr);
    return error_write;
}

} // namespace death_check

bool died::operator()(int wait_status) const {
    return !(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
}

death_child::death_child(std::string pattern) : pattern_(std::move(pattern)) {
    using namespace death_check;
    try {
        if (!pattern_.empty())
            compiled(pattern_);
    } catch (std::regex_error const& e) {
        problem_ = "invalid regular expression \"" + pattern_ + "\": " + e.what();
        return;
    }
    int ends[2] = {-1, -1};
    if (open_pipe(ends)) {
        make_mark(mark_);
        flush_standard_streams();
        hold_ending_signals(saved_mask_);
        mask_held_ = true;
        child_ = ::fork();
    }
    if (child_ <= 0)
        release_mask();
    if (child_ < 0) {
        problem_ = std::string("no child process: ") + std::strerror(errno);
        close_fd(ends[0]);
        close_fd(ends[1]);
        return;
    }
    in_child_ = child_ == 0;
    // The child keeps both ends (the read end costs it nothing); the parent only reads.
    if (in_child_) {
        error_pipe_ = enter_child(ends[1]);
        return;
    }
    error_pipe_ = ends[0];
    ::close(ends[1]);
}

// Only a parent whose wait did not finish (the test case ended meanwhile) still has a child here.
death_child::~death_child() {
    release_mask();
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        death_check::reap(child_);
    }
    death_check::close_fd(error_pipe_);
}

void death_child::release_mask() {
    if (mask_held_)
        pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
    mask_held_ = false;
}

void death_child::end_child(statement_end end) {
    char record[mark_size + 1];
    std::memcpy(record, mark_, mark_size);
    record[mark_size] = static_cast<char>(end);
    while (::write(error_pipe_, record, sizeof record) < 0 && errno == EINTR) {
    }
    ::_exit(1);
}

// The wait runs as a guarded call of its own: a time-out or a request to end the process ends it
// there (the innermost call), and the error goes on to the test case through the destructor, which
// kills the child and reaps it.
bool death_child::wait() {
    using namespace death_check;
    if (child_ <= 0)
        return false;
    auto const collect = [this]() {
        release_mask();
        read_all(error_pipe_, error_output_);
        wait_status_ = reap(child_);
        child_ = -1;
        return 0;
    };
    execution_monitor().execute(collect, false, 0);
    close_fd(error_pipe_);
    take_end_record();
    return true;
}

// Takes the end records out of the output (a statement that forks may leave two), keeping what
// the first one says.
void death_child::take_end_record() {
    std::string::size_type at = 0;
    while ((at = error_output_.find(mark_, at, mark_size)) != std::string::npos &&
           at + mark_size < error_output_.size()) {
        if (ended_ == 0)
            ended_ = error_output_[at + mark_size];
        error_output_.erase(at, mark_size + 1);
    }
}

predicate_result death_child::judge(bool accepted) {
    using namespace death_check;
    bool const matched = accepted && matches(error_output_, pattern_);
    predicate_result result(matched);
    if (matched)
        return result;
    std::ostream& out = result.message().stream();
    out << '[';
    if (!problem_.empty()) {
        out << problem_ << ']';
        return result;
    }
    print_end(out, ended_, wait_status_);
    out << "; standard error";
    if (accepted) {
        out << ' ';
        print_quoted_start(out, error_output_);
        out << " does not match ";
        print_quoted_start(out, pattern_);
    } else {
        out << ": ";
        print_quoted_start(out, error_output_);
    }
    out << ']';
    return result;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
