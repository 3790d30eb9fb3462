// Runs a program with its standard output and its standard error each on a pseudo-terminal of
// its own, and copies what the program writes there to this process's standard output and
// standard error, unchanged (the terminals are raw: no "\n" becomes "\r\n"). It exits as the
// program did, so the golden driver can use it as a wrapper for the cases that must see a
// terminal.
//
//   on_terminal PROGRAM ARGS...    (PROGRAM is looked up in PATH)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(char const* what) {
    std::fprintf(stderr, "on_terminal: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

struct terminal {
    int master = -1;
    int slave = -1;
};

terminal open_terminal() {
    terminal t;
    t.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0)
        fail("posix_openpt");
    char const* const name = ptsname(t.master);
    if (name == nullptr)
        fail("ptsname");
    t.slave = open(name, O_RDWR | O_NOCTTY);
    if (t.slave < 0)
        fail("open the terminal");
    termios mode{};
    if (tcgetattr(t.slave, &mode) != 0)
        fail("tcgetattr");
    cfmakeraw(&mode);
    if (tcsetattr(t.slave, TCSANOW, &mode) != 0)
        fail("tcsetattr");
    return t;
}

void write_all(int fd, char const* data, ssize_t size) {
    while (size > 0) {
        ssize_t const written = write(fd, data, static_cast<std::size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail("write");
        data += written;
        size -= written;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: on_terminal PROGRAM ARGS...\n", stderr);
        return 2;
    }
    terminal const out = open_terminal();
    terminal const err = open_terminal();
    pid_t const pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        if (dup2(out.slave, STDOUT_FILENO) < 0 || dup2(err.slave, STDERR_FILENO) < 0)
            _exit(127);
        for (int fd : {out.master, out.slave, err.master, err.slave})
            close(fd);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    close(out.slave);
    close(err.slave);

    // A terminal whose last writer has gone reads as an error (EIO), not as an end of file.
    pollfd watched[2] = {{out.master, POLLIN, 0}, {err.master, POLLIN, 0}};
    int const copy_to[2] = {STDOUT_FILENO, STDERR_FILENO};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t const got = read(watched[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                write_all(copy_to[i], buffer, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            close(watched[i].fd);
            watched[i].fd = -1;
            --open_count;
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
