#ifndef ORVEL_TEST_IMPL_DEATH_CHECK_IPP
#define ORVEL_TEST_IMPL_DEATH_CHECK_IPP

#include <orvel/test/callback.hpp>
#include <orvel/test/death_check.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cerrno>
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

std::regex compiled(std::string const& pattern) { return std::regex(pattern, std::regex::ECMAScript); }

void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe whose ends are not inherited by programs the child executes.
bool open_pipe(int (&ends)[2]) {
    if (::pipe(ends) != 0)
        return false;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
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
// (so that a check failing in the statement is seen there, not in the parent's log).
void enter_child(int error_write) {
    ::dup2(error_write, STDERR_FILENO);
    leave_monitor_in_child();
    unit_test::unit_test_log.set_stream(std::cerr);
}

} // namespace death_check

bool died::operator()(int wait_status) const {
    return !(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
}

death_child::death_child(std::string pattern) : pattern_(std::move(pattern)) {
    using namespace death_check;
    try {
        compiled(pattern_);
    } catch (std::regex_error const& e) {
        problem_ = "invalid regular expression \"" + pattern_ + "\": " + e.what();
        return;
    }
    int error_ends[2] = {-1, -1};
    int end_ends[2] = {-1, -1};
    if (open_pipe(error_ends) && open_pipe(end_ends)) {
        flush_standard_streams();
        hold_ending_signals(saved_mask_);
        mask_held_ = true;
        child_ = ::fork();
    }
    if (child_ <= 0)
        release_mask();
    if (child_ < 0) {
        problem_ = std::string("no child process: ") + std::strerror(errno);
        for (int* fd : {&error_ends[0], &error_ends[1], &end_ends[0], &end_ends[1]})
            close_fd(*fd);
        return;
    }
    in_child_ = child_ == 0;
    if (in_child_)
        enter_child(error_ends[1]);
    // Each side keeps the ends it uses: the parent reads both pipes, the child writes its end.
    error_pipe_ = in_child_ ? -1 : error_ends[0];
    end_pipe_ = in_child_ ? end_ends[1] : end_ends[0];
    ::close(error_ends[in_child_ ? 0 : 1]);
    ::close(end_ends[in_child_ ? 0 : 1]);
    if (in_child_ && error_ends[1] != STDERR_FILENO)
        ::close(error_ends[1]);
}

// Only a parent whose wait did not finish (the test case ended meanwhile) still has a child here.
death_child::~death_child() {
    release_mask();
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        death_check::reap(child_);
    }
    death_check::close_fd(error_pipe_);
    death_check::close_fd(end_pipe_);
}

void death_child::release_mask() {
    if (mask_held_)
        pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
    mask_held_ = false;
}

void death_child::end_child(statement_end end) {
    char const code = static_cast<char>(end);
    while (::write(end_pipe_, &code, 1) < 0 && errno == EINTR) {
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
        std::string end;
        read_all(end_pipe_, end);
        ended_ = end.empty() ? 0 : end[0];
        wait_status_ = reap(child_);
        child_ = -1;
        return 0;
    };
    execution_monitor().execute(collect, false, 0);
    close_fd(error_pipe_);
    close_fd(end_pipe_);
    return true;
}

predicate_result death_child::judge(bool accepted) {
    using namespace death_check;
    bool const matched = accepted && std::regex_search(error_output_, compiled(pattern_));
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
