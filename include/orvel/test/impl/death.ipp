#ifndef ORVEL_TEST_IMPL_DEATH_IPP
#define ORVEL_TEST_IMPL_DEATH_IPP

#include <orvel/test/death.hpp>
#include <orvel/test/detail/ended_context.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <ostream>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel {

bool exited_with::operator()(int status) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool killed_by::operator()(int status) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

namespace test_tools {
namespace tt_detail {
namespace death_impl {

// The child the calling thread waits for and the parent's ends of its pipes, so that a time-out
// of the test case ends the child and closes them too.
struct waited_child {
    pid_t pid;
    int error_pipe;
    int status_pipe;
};

waited_child& s_waited_child() {
    thread_local waited_child child = {0, -1, -1};
    return child;
}

void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// In the child: signals end it as they would a program without the monitor, and no time limit
// of the parent's reaches it.
void leave_monitor() {
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (int sig : {SIGFPE, SIGTRAP, SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGALRM, SIGTERM, SIGINT, SIGHUP}) {
        sigaction(sig, &plain, nullptr);
        sigaddset(&unblocked, sig);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    struct itimerval const off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
}

void write_all(int fd, char c) {
    while (::write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

} // namespace death_impl

// What is buffered is written first, so that the child neither loses it nor writes it twice.
death_child::death_child() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
    int error_fds[2];
    int status_fds[2];
    if (::pipe(error_fds) != 0)
        return;
    if (::pipe(status_fds) != 0) {
        ::close(error_fds[0]);
        ::close(error_fds[1]);
        return;
    }
    pid_t const pid = ::fork();
    if (pid < 0) {
        for (int fd : {error_fds[0], error_fds[1], status_fds[0], status_fds[1]})
            ::close(fd);
        return;
    }
    if (pid == 0) {
        death_impl::leave_monitor();
        int const nowhere = ::open("/dev/null", O_WRONLY);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDOUT_FILENO);
            ::close(nowhere);
        }
        ::dup2(error_fds[1], STDERR_FILENO);
        ::close(error_fds[0]);
        ::close(error_fds[1]);
        ::close(status_fds[0]);
        status_pipe_ = status_fds[1];
        pid_ = 0;
        return;
    }
    ::close(error_fds[1]);
    ::close(status_fds[1]);
    pid_ = pid;
    error_pipe_ = error_fds[0];
    status_pipe_ = status_fds[0];
    death_impl::s_waited_child() = {pid, error_pipe_, status_pipe_};
}

death_child::~death_child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        death_impl::s_waited_child() = {0, -1, -1};
    }
    death_impl::close_fd(error_pipe_);
    death_impl::close_fd(status_pipe_);
}

void death_child::child_ended(bool threw) {
    death_impl::write_all(status_pipe_, threw ? 't' : 'r');
    ::_exit(0);
}

bool death_child::finish() {
    if (pid_ <= 0)
        return false;
    char buffer[4096];
    for (;;) {
        ssize_t const n = ::read(error_pipe_, buffer, sizeof buffer);
        if (n > 0)
            standard_error_.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    char end = 0;
    if (::read(status_pipe_, &end, 1) == 1)
        statement_end_ = end;
    death_impl::s_waited_child() = {0, -1, -1};
    pid_ = -1;
    death_impl::close_fd(error_pipe_);
    death_impl::close_fd(status_pipe_);
    return true;
}

bool dies(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }

bool error_matches(std::string const& standard_error, char const* pattern) {
    if (!pattern || !*pattern)
        return true;
    try {
        return std::regex_search(standard_error, std::regex(pattern, std::regex::ECMAScript));
    } catch (std::regex_error const&) {
        return false;
    }
}

namespace death_impl {

void describe_end(std::ostream& out, int status) {
    if (WIFSIGNALED(status))
        out << "is killed by signal " << WTERMSIG(status);
    else
        out << "exits with code " << WEXITSTATUS(status);
}

} // namespace death_impl

namespace death_impl {

struct death_text {
    death_child const& child;
    bool made;
    bool ended_as;
    bool matched;
    char const* statement;
    char const* predicate_text;
    char const* pattern;
};

void print_death(std::ostream& out, void const* text) {
    death_text const& d = *static_cast<death_text const*>(text);
    out << d.statement;
    if (d.matched) {
        out << (d.predicate_text ? " ends as " : " dies");
        if (d.predicate_text)
            out << d.predicate_text;
        out << " with standard error matching ";
        print_quoted(out, d.pattern ? d.pattern : "");
    } else if (!d.made) {
        out << " could not be run in a child process";
    } else if (d.child.statement_end() != 0) {
        out << " does not die";
        if (d.child.statement_end() == 't')
            out << ": it throws an exception";
    } else {
        out << ' ';
        describe_end(out, d.child.status());
        if (!d.ended_as) {
            out << ", not ";
            if (d.predicate_text)
                out << "as " << d.predicate_text;
            else
                out << "dying";
        } else {
            out << " with standard error ";
            print_quoted(out, d.child.standard_error().data(), d.child.standard_error().size());
            out << ", which does not match ";
            print_quoted(out, d.pattern);
        }
    }
}

} // namespace death_impl

pending_entry* report_death(check_site const& site, death_child const& child, bool made, bool ended_as,
                            char const* statement, char const* predicate_text, char const* pattern) {
    bool const matched = ended_as && error_matches(child.standard_error(), pattern);
    death_impl::death_text const text{child, made, ended_as, matched, statement, predicate_text, pattern};
    return report_described(matched, site, {&text, &death_impl::print_death});
}

} // namespace tt_detail
} // namespace test_tools

namespace unit_test {
namespace ut_detail {

void end_death_child() noexcept {
    auto& child = test_tools::tt_detail::death_impl::s_waited_child();
    if (child.pid > 0) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        ::close(child.error_pipe);
        ::close(child.status_pipe);
        child = {0, -1, -1};
    }
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
