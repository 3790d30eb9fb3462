// A first case changes the handling of SIGSEGV or the alternate stack by a way that passes by the
// C library's public sigaction and signal (an ISO C translation unit, the C library's internal
// entry points, a raw system call, a plug-in bound to a C library of its own, a function pointer
// taken with dlsym, the old BSD functions); the case after it must still be guarded: its
// null-pointer write, or its stack overflow after sigstack(), is reported.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "../unit/support/signal_changes.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

// Defined in tests/signal_table/iso_c_signal.c, compiled as ISO C, where signal() is the C library's
// __sysv_signal.
extern "C" void iso_c_reset_segv(void);

namespace {

using action_function = int (*)(int, struct sigaction const*, struct sigaction*);

struct sigaction default_action() {
    struct sigaction reset = {};
    reset.sa_handler = SIG_DFL;
    sigemptyset(&reset.sa_mask);
    return reset;
}

// A function the test needs and the program may not reach: the first case fails with its name.
void* found(void* symbol, char const* what) {
    if (!symbol)
        throw std::runtime_error(std::string(what) + " is not reachable: " + dlerror());
    return symbol;
}

void* libc_handle() { return found(dlopen("libc.so.6", RTLD_NOW), "libc.so.6"); }

void leave_as_if_passed(int) { _exit(0); }

void own_handler_by_internal_sigaction() {
    struct sigaction own = default_action();
    own.sa_handler = leave_as_if_passed;
    __sigaction(SIGSEGV, &own, nullptr);
}

void reset_by_libc_sigaction() {
    auto const f = reinterpret_cast<action_function>(
        found(dlvsym(libc_handle(), "__libc_sigaction", "GLIBC_PRIVATE"), "__libc_sigaction"));
    struct sigaction const reset = default_action();
    f(SIGSEGV, &reset, nullptr);
}

void reset_in_plugin(void* plugin) {
    auto const f = reinterpret_cast<void (*)()>(found(dlsym(found(plugin, "the plug-in"), "plugin_reset_segv"),
                                                      "plugin_reset_segv"));
    f();
}

void reset_by_deepbind_plugin() { reset_in_plugin(dlopen(ORVEL_SIGNAL_PLUGIN, RTLD_NOW | RTLD_DEEPBIND)); }

void reset_by_dlmopen_plugin() { reset_in_plugin(dlmopen(LM_ID_NEWLM, ORVEL_SIGNAL_PLUGIN, RTLD_NOW)); }

void reset_by_function_pointer(void* symbol) {
    auto const f = reinterpret_cast<action_function>(found(symbol, "sigaction"));
    struct sigaction const reset = default_action();
    f(SIGSEGV, &reset, nullptr);
}

void reset_by_dlsym_on_libc() { reset_by_function_pointer(dlsym(libc_handle(), "sigaction")); }

void reset_by_dlsym_next() { reset_by_function_pointer(dlsym(RTLD_NEXT, "sigaction")); }

// The layout of the old BSD sigvec(), which the C library keeps for programs linked long ago only.
struct bsd_vector {
    void (*handler)(int);
    int mask;
    int flags;
};

void reset_by_sigvec() {
    auto const f = reinterpret_cast<int (*)(int, bsd_vector const*, bsd_vector*)>(
        found(dlvsym(libc_handle(), "sigvec", "GLIBC_2.2.5"), "sigvec"));
    bsd_vector const reset = {SIG_DFL, 0, 0};
    f(SIGSEGV, &reset, nullptr);
}

// An alternate stack set with the old sigstack(), which names only the top of the area: its handlers
// then run on an area the monitor does not know the size of.
alignas(16) char s_small_stack[4096];

// Taken by name: the linker warns of every program that names it.
void stack_by_sigstack() {
    struct sigstack small = {};
    small.ss_sp = s_small_stack + sizeof s_small_stack;
    auto const f = reinterpret_cast<int (*)(struct sigstack*, struct sigstack*)>(
        found(dlsym(libc_handle(), "sigstack"), "sigstack"));
    f(&small, nullptr);
}

// The write is the fault under test: the undefined-behaviour sanitizer lets it reach the processor.
__attribute__((no_sanitize("null"))) void writes_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

int volatile s_never = -1;

[[gnu::noinline]] int recurse_without_end(int depth) {
    char volatile frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    if (depth == s_never)
        return 0;
    return recurse_without_end(depth + 1) + frame[depth % 512];
}

void overflows_the_stack() { recurse_without_end(0); }

struct way {
    char const* name;
    void (*change)();
    bool then_overflows;
};

way const ways[] = {
    {"iso_c_signal", iso_c_reset_segv, false},
    {"internal_sigaction_exits_0", own_handler_by_internal_sigaction, false},
    {"internal_sigaction_overflow", test_support::reset_by_internal_sigaction, true},
    {"system_call", test_support::reset_by_system_call, false},
    {"libc_sigaction", reset_by_libc_sigaction, false},
    {"deepbind_plugin", reset_by_deepbind_plugin, false},
    {"dlmopen_plugin", reset_by_dlmopen_plugin, false},
    {"dlsym_on_libc", reset_by_dlsym_on_libc, false},
    {"dlsym_next", reset_by_dlsym_next, false},
    {"sigvec", reset_by_sigvec, false},
    {"sigstack", stack_by_sigstack, true},
};

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Signal changes");
    for (way const& w : ways) {
        if (argc > 1 && std::strcmp(argv[1], w.name) == 0) {
            master->add(new test_case(w.name, w.change));
            master->add(w.then_overflows ? new test_case("overflows_the_stack", overflows_the_stack)
                                  : new test_case("writes_through_null", writes_through_null));
        }
    }
    return master;
}
