#ifndef ORVEL_TEST_IMPL_SIGNAL_WATCH_IPP
#define ORVEL_TEST_IMPL_SIGNAL_WATCH_IPP

#include <orvel/test/detail/signal_watch.hpp>

#if defined(__GLIBC__)

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

// The C library's own entry points behind the public names, which a statically linked program
// still reaches once the wrappers below have taken the public names' place.
extern "C" int __sigaction(int, struct sigaction const*, struct sigaction*) noexcept;
extern "C" __sighandler_t __sysv_signal(int, __sighandler_t) noexcept;

namespace orvel {
namespace detail {
namespace signal_watch_detail {

std::atomic<unsigned long> s_changes(0);

// A probe asks a definition found by name whether it is a wrapper of this library: a wrapper notes
// it here and refuses it as the C library does, which refuses the probe's argument as invalid.
std::atomic<bool> s_probe_seen(false);
int const probe_signal = -0x4f54;
int const probe_stack_flags = -1;

bool is_caught(int sig) {
    for (int caught : caught_signals)
        if (caught == sig)
            return true;
    return false;
}

void note_action(int sig, bool sets) {
    if (sets && is_caught(sig))
        s_changes.fetch_add(1, std::memory_order_release);
}

void refuse_probe() {
    s_probe_seen = true;
    errno = EINVAL;
}

using action_function = int (*)(int, struct sigaction const*, struct sigaction*);
using handler_function = __sighandler_t (*)(int, __sighandler_t);
using ignore_function = int (*)(int);
using stack_function = int (*)(stack_t const*, stack_t*);

// The definitions the wrappers hand their calls on to: the next ones after this library's in the
// program's lookup order (the C library's, or a sanitizer's in front of it). A statically linked
// program has none; its wrappers do the work with the C library's own entry points instead.
struct next_definitions {
    action_function sigaction;
    handler_function signal;
    handler_function bsd_signal;
    handler_function ssignal;
    handler_function sysv_signal;
    handler_function sigset;
    ignore_function sigignore;
    stack_function sigaltstack;
};

template <typename F>
F find_next(char const* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

next_definitions const& next() {
    static next_definitions const found = {
        find_next<action_function>("sigaction"),    find_next<handler_function>("signal"),
        find_next<handler_function>("bsd_signal"),  find_next<handler_function>("ssignal"),
        find_next<handler_function>("sysv_signal"), find_next<handler_function>("sigset"),
        find_next<ignore_function>("sigignore"),    find_next<stack_function>("sigaltstack")};
    return found;
}

// Found while the program starts, so that a wrapper called from a signal handler never looks them up.
[[maybe_unused]] bool s_found_at_start = (next(), true);

int set_action(int sig, struct sigaction const* act, struct sigaction* old) {
    if (action_function const f = next().sigaction)
        return f(sig, act, old);
    return __sigaction(sig, act, old);
}

// Sets handler for sig with flags, and sig blocked while it runs when asked; the previous action goes
// to old when it is given.
int replace_handler(int sig, __sighandler_t handler, int flags, bool blocks_itself, struct sigaction* old) {
    struct sigaction act = {};
    act.sa_handler = handler;
    act.sa_flags = flags;
    sigemptyset(&act.sa_mask);
    if (blocks_itself && sigaddset(&act.sa_mask, sig) != 0)
        return -1;
    return set_action(sig, &act, old);
}

// signal() as the C library defines it: the handler stays, an interrupted call is restarted, and
// the signal is blocked while its handler runs.
__sighandler_t restarting_handler(int sig, __sighandler_t handler) {
    struct sigaction old;
    if (handler == SIG_ERR) {
        errno = EINVAL;
        return SIG_ERR;
    }
    return replace_handler(sig, handler, SA_RESTART, true, &old) == 0 ? old.sa_handler : SIG_ERR;
}

// sigset(): SIG_HOLD blocks sig and keeps its action; anything else becomes the action and
// unblocks sig. Returns SIG_HOLD when sig was blocked before, else the previous action.
__sighandler_t hold_or_set(int sig, __sighandler_t disposition) {
    sigset_t only;
    sigemptyset(&only);
    if (sigaddset(&only, sig) != 0)
        return SIG_ERR;
    sigset_t before;
    struct sigaction old;
    if (disposition == SIG_HOLD) {
        if (sigprocmask(SIG_BLOCK, &only, &before) != 0 || set_action(sig, nullptr, &old) != 0)
            return SIG_ERR;
    } else if (replace_handler(sig, disposition, 0, false, &old) != 0 ||
               sigprocmask(SIG_UNBLOCK, &only, &before) != 0) {
        return SIG_ERR;
    }
    return sigismember(&before, sig) == 1 ? SIG_HOLD : old.sa_handler;
}

int ignore(int sig) { return replace_handler(sig, SIG_IGN, 0, false, nullptr); }

int set_alt_stack(stack_t const* ss, stack_t* old) {
    return static_cast<int>(syscall(SYS_sigaltstack, ss, old));
}

__sighandler_t change_handler(handler_function next_one, handler_function fallback, int sig,
                              __sighandler_t handler) {
    if (sig == probe_signal) {
        refuse_probe();
        return SIG_ERR;
    }
    __sighandler_t const previous = (next_one ? next_one : fallback)(sig, handler);
    note_action(sig, true);
    return previous;
}

// Whether the definition that the name finds, for the program and the libraries it loads, is a
// wrapper of this library.
template <typename F, typename... Args>
bool reaches_wrapper(char const* name, Args... probe) {
    F const found = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    if (!found)
        return false;
    int const saved_errno = errno;
    s_probe_seen = false;
    found(probe...);
    errno = saved_errno;
    return s_probe_seen.exchange(false);
}

bool find_all_seen() {
    stack_t probe_stack = {};
    probe_stack.ss_flags = probe_stack_flags;
    return reaches_wrapper<action_function>("sigaction", probe_signal, nullptr, nullptr) &&
           reaches_wrapper<handler_function>("signal", probe_signal, SIG_DFL) &&
           reaches_wrapper<handler_function>("bsd_signal", probe_signal, SIG_DFL) &&
           reaches_wrapper<handler_function>("ssignal", probe_signal, SIG_DFL) &&
           reaches_wrapper<handler_function>("sysv_signal", probe_signal, SIG_DFL) &&
           reaches_wrapper<handler_function>("sigset", probe_signal, SIG_DFL) &&
           reaches_wrapper<ignore_function>("sigignore", probe_signal) &&
           reaches_wrapper<stack_function>("sigaltstack", &probe_stack, nullptr);
}

} // namespace signal_watch_detail

unsigned long signal_changes() { return signal_watch_detail::s_changes.load(std::memory_order_acquire); }

bool signal_changes_all_seen() {
    static bool const all_seen = signal_watch_detail::find_all_seen();
    return all_seen;
}

} // namespace detail
} // namespace orvel

// The wrappers. They are weak, so that a program with definitions of its own keeps them (and the
// watch then finds that it does not see every change).
extern "C" {

__attribute__((weak)) int sigaction(int sig, struct sigaction const* act, struct sigaction* old) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    if (sig == w::probe_signal) {
        w::refuse_probe();
        return -1;
    }
    int const result = w::set_action(sig, act, old);
    w::note_action(sig, act != nullptr);
    return result;
}

__attribute__((weak)) __sighandler_t signal(int sig, __sighandler_t handler) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    return w::change_handler(w::next().signal, w::restarting_handler, sig, handler);
}

__attribute__((weak)) __sighandler_t bsd_signal(int sig, __sighandler_t handler) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    return w::change_handler(w::next().bsd_signal, w::restarting_handler, sig, handler);
}

__attribute__((weak)) __sighandler_t ssignal(int sig, __sighandler_t handler) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    return w::change_handler(w::next().ssignal, w::restarting_handler, sig, handler);
}

__attribute__((weak)) __sighandler_t sysv_signal(int sig, __sighandler_t handler) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    return w::change_handler(w::next().sysv_signal, __sysv_signal, sig, handler);
}

__attribute__((weak)) __sighandler_t sigset(int sig, __sighandler_t disposition) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    return w::change_handler(w::next().sigset, w::hold_or_set, sig, disposition);
}

__attribute__((weak)) int sigignore(int sig) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    if (sig == w::probe_signal) {
        w::refuse_probe();
        return -1;
    }
    int const result = w::next().sigignore ? w::next().sigignore(sig) : w::ignore(sig);
    w::note_action(sig, true);
    return result;
}

__attribute__((weak)) int sigaltstack(stack_t const* ss, stack_t* old) noexcept {
    namespace w = orvel::detail::signal_watch_detail;
    if (ss && ss->ss_flags == w::probe_stack_flags) {
        w::refuse_probe();
        return -1;
    }
    int const result = w::next().sigaltstack ? w::next().sigaltstack(ss, old) : w::set_alt_stack(ss, old);
    if (ss)
        w::s_changes.fetch_add(1, std::memory_order_release);
    return result;
}

} // extern "C"

#else

namespace orvel {
namespace detail {

unsigned long signal_changes() { return 0; }
bool signal_changes_all_seen() { return false; }

} // namespace detail
} // namespace orvel

#endif

#endif
