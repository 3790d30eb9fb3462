// The floor: a fork whose child ends at once, and the wait for it.
#include "timing.hpp"

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

int main() {
    death_bench::time_checks("exit", [] {
        pid_t const child = fork();
        if (child == 0)
            _exit(3);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 3)
            std::abort();
    });
}
