#ifndef ORVEL_TEST_IMPL_CONTEXT_IPP
#define ORVEL_TEST_IMPL_CONTEXT_IPP

#include <orvel/test/context.hpp>
#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/ended_context.hpp>

#include <csetjmp>
#include <csignal>
#include <exception>
#include <ostream>
#include <streambuf>

#include <pthread.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace context_scopes {

// The kept texts, in fixed storage: they may be made in a signal handler, where nothing is
// allocated. A text that does not fit is cut short.
struct ended_context {
    static constexpr std::size_t most_lines = 32;
    static constexpr std::size_t capacity = 4096;

    char text[capacity];
    // Where each line ends in text, innermost first (the order in which they are kept).
    std::size_t ends[most_lines];
    std::size_t count;
    // The scope whose text would come next as unwinding goes on outwards, and thus the innermost
    // scope still open once it stopped.
    context_scope const* next;
    bool kept;
    // Kept before a jump: every scope open then, wherever the thread is now.
    bool jumped;
    // While a text is being made before a jump: where a fault in it jumps back to.
    sigjmp_buf* making;
};

ended_context& s_ended() {
    thread_local ended_context ended = {};
    return ended;
}

// A stream buffer over the free part of the fixed storage.
class fixed_buffer : public std::streambuf {
public:
    fixed_buffer(char* first, char* last) { setp(first, last); }
    char* end_of_text() const { return pptr(); }
};

void start(ended_context& e) {
    e.count = 0;
    e.kept = true;
    e.jumped = false;
    e.next = nullptr;
}

// Appends the text of scope, and then looks at the one enclosing it. A text that throws is cut short.
void keep(ended_context& e, context_scope const& scope) {
    std::size_t const first = e.count == 0 ? 0 : e.ends[e.count - 1];
    e.next = scope.enclosing();
    if (e.count == ended_context::most_lines)
        return;
    fixed_buffer buffer(e.text + first, e.text + ended_context::capacity);
    std::ostream out(&buffer);
    try {
        scope.print(out);
    } catch (...) {
    }
    e.ends[e.count++] = static_cast<std::size_t>(buffer.end_of_text() - e.text);
}

} // namespace context_scopes

context_stream& context_stream::operator<<(char const* text) {
    if (text)
        os_ << text;
    return *this;
}

context_stream& context_stream::operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    manipulator(os_);
    return *this;
}

context_stream& context_stream::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    manipulator(os_);
    return *this;
}

// Defined in the library, so that a program and a shared library see the same stack.
context_scope const*& context_scope::innermost_slot() {
    thread_local context_scope const* innermost = nullptr;
    return innermost;
}

context_scope::context_scope(printer print_with)
    : print_(print_with), enclosing_(innermost_slot()), exceptions_(std::uncaught_exceptions()) {
    innermost_slot() = this;
    context_scopes::s_ended().kept = false;
}

context_scope::~context_scope() {
    innermost_slot() = enclosing_;
    context_scopes::ended_context& e = context_scopes::s_ended();
    if (std::uncaught_exceptions() <= exceptions_) {
        e.kept = false;
        return;
    }
    // The innermost scope an exception leaves starts what is kept; the ones around it follow.
    if (!e.kept || e.next != this)
        context_scopes::start(e);
    context_scopes::keep(e, *this);
}

std::size_t ended_context_count(context_scope const* still_open) {
    context_scopes::ended_context const& e = context_scopes::s_ended();
    return e.kept && (e.jumped || e.next == still_open) ? e.count : 0;
}

const_string ended_context_line(std::size_t index) {
    context_scopes::ended_context const& e = context_scopes::s_ended();
    std::size_t const i = e.count - 1 - index;
    std::size_t const first = i == 0 ? 0 : e.ends[i - 1];
    return const_string(e.text + first, e.text + e.ends[i]);
}

// Each text is composed as a new stream would write it, in the classic locale, so that what an
// expression does to its stream does not reach the next one.
void render_open_context(std::string& texts, std::vector<std::size_t>& ends) {
    thread_local composed_text composing;
    texts.clear();
    ends.clear();
    // The scopes are linked from the innermost outwards.
    context_scope const* scopes[64];
    std::size_t count = 0;
    for (context_scope const* c = context_scope::innermost(); c && count < 64; c = c->enclosing())
        scopes[count++] = c;
    while (count-- > 0) {
        scopes[count]->print(composing.compose_as_new());
        const_string const text = composing.text();
        texts.append(text.begin(), text.size());
        ends.push_back(texts.size());
    }
}

void forget_ended_context() { context_scopes::s_ended().kept = false; }

// Runs in the signal handler, on the stack of the body it is about to leave or on the alternate
// one, so the scopes are still intact. The fatal signals are let through while a text is made, so
// that one the text raises comes back here, leaving that scope out, instead of ending the process.
void prepare_jump_out_of_body() noexcept {
    context_scopes::ended_context& e = context_scopes::s_ended();
    if (e.making)
        siglongjmp(*e.making, 1);
    context_scopes::start(e);
    e.jumped = true;
    sigset_t fatal;
    sigset_t before;
    sigemptyset(&fatal);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT})
        sigaddset(&fatal, sig);
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    sigjmp_buf back;
    context_scope const* volatile scope = context_scope::innermost();
    while (scope) {
        context_scope const* const current = scope;
        scope = current->enclosing();
        if (sigsetjmp(back, 1) == 0) {
            e.making = &back;
            pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
            context_scopes::keep(e, *current);
        }
        e.making = nullptr;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
