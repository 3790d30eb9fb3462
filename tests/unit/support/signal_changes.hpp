// The ways code under test may change the handling of the fatal signals or the alternate stack:
// through every public C library function that sets them, through the C library's internal entry
// point, and with a raw system call.
#ifndef ORVEL_TEST_TESTS_SUPPORT_SIGNAL_CHANGES_HPP
#define ORVEL_TEST_TESTS_SUPPORT_SIGNAL_CHANGES_HPP

#include <csignal>
#include <cstdlib>

#include <dlfcn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

// Declared by the C library's header only for old X/Open programs.
extern "C" __sighandler_t bsd_signal(int, __sighandler_t) noexcept;
// The C library's own entry point behind sigaction.
extern "C" int __sigaction(int, struct sigaction const*, struct sigaction*) noexcept;

namespace test_support {

struct signal_change {
    char const* name;
    void (*change)();
};

// Old functions that set actions too; code under test may still call them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
inline __sighandler_t call_sigset(int sig, __sighandler_t disposition) { return sigset(sig, disposition); }
inline int call_sigignore(int sig) { return sigignore(sig); }
#pragma GCC diagnostic pop

inline void leave_quietly(int) { std::_Exit(3); }

inline void reset_by_sigaction() {
    struct sigaction reset = {};
    reset.sa_handler = SIG_DFL;
    sigemptyset(&reset.sa_mask);
    sigaction(SIGSEGV, &reset, nullptr);
}

inline void reset_by_internal_sigaction() {
    struct sigaction reset = {};
    reset.sa_handler = SIG_DFL;
    sigemptyset(&reset.sa_mask);
    __sigaction(SIGSEGV, &reset, nullptr);
}

// The kernel's own layout of an action.
struct kernel_action {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

inline void reset_by_system_call() {
    kernel_action const reset = {SIG_DFL, 0, nullptr, 0};
    syscall(SYS_rt_sigaction, SIGSEGV, &reset, nullptr, sizeof reset.mask);
}

// sigstack() names only the top of the area; the kernel may then count the thread's whole stack as
// the alternate one. Taken by name: the linker warns of every program that names it.
alignas(16) inline char s_small_stack[4096];
inline void stack_by_sigstack() {
    struct sigstack small = {};
    small.ss_sp = s_small_stack + sizeof s_small_stack;
    using function = int (*)(struct sigstack*, struct sigstack*);
    if (function const f = reinterpret_cast<function>(dlsym(RTLD_DEFAULT, "sigstack")))
        f(&small, nullptr);
}

inline void disable_alt_stack() {
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
}

signal_change const signal_changes[] = {
    {"SIGSEGV back to its default by signal", [] { signal(SIGSEGV, SIG_DFL); }},
    {"a SIGSEGV handler of its own", [] { signal(SIGSEGV, leave_quietly); }},
    {"SIGBUS and SIGFPE ignored",
     [] {
         std::signal(SIGBUS, SIG_IGN);
         std::signal(SIGFPE, SIG_IGN);
     }},
    {"SIGSEGV back to its default by sigaction", reset_by_sigaction},
    {"SIGSEGV back to its default by sysv_signal", [] { sysv_signal(SIGSEGV, SIG_DFL); }},
    {"SIGSEGV back to its default by ssignal", [] { ssignal(SIGSEGV, SIG_DFL); }},
    {"SIGSEGV back to its default by bsd_signal", [] { bsd_signal(SIGSEGV, SIG_DFL); }},
    {"SIGSEGV back to its default by sigset", [] { call_sigset(SIGSEGV, SIG_DFL); }},
    {"SIGFPE ignored by sigignore", [] { call_sigignore(SIGFPE); }},
    {"the alternate stack disabled", disable_alt_stack},
    {"SIGSEGV back to its default by __sigaction", reset_by_internal_sigaction},
    {"SIGSEGV back to its default by a raw system call", reset_by_system_call},
    {"an alternate stack set by sigstack", stack_by_sigstack},
};

} // namespace test_support

#endif
