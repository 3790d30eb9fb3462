#ifndef ORVEL_TEST_CONTEXT_HPP
#define ORVEL_TEST_CONTEXT_HPP

// ORVEL_CONTEXT(stream expression): a line of context for every failure logged while the scope
// that holds it lasts, as in
//
//     for (int i = 0; i < rows; ++i) {
//         ORVEL_CONTEXT("row " << i);
//         ORVEL_CHECK(row_ok(i));
//     }
//
// The expression is evaluated only when a failure is logged, each time one is; a passing check
// does not touch it. Scopes nest; each thread has its own. Values print as in a check's message.

#include <orvel/test/detail/unique_name.hpp>
#include <orvel/test/detail/value_printing.hpp>

#include <iosfwd>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// What a context expression is streamed into: values are printed as in a check's message, so the
// header needs no more than the declarations of the stream types.
class context_stream {
public:
    explicit context_stream(std::ostream& os) : os_(os) {}
    context_stream(context_stream const&) = delete;
    context_stream& operator=(context_stream const&) = delete;

    template <typename T>
    context_stream& operator<<(T const& value) {
        test_tools::tt_detail::print_plain_operand<T>(os_, &value);
        return *this;
    }
    context_stream& operator<<(char const* text);
    context_stream& operator<<(std::ostream& (*manipulator)(std::ostream&));
    context_stream& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

private:
    std::ostream& os_;
};

// One scope of context, linked to the one that encloses it on the same thread.
class context_scope {
public:
    context_scope(context_scope const&) = delete;
    context_scope& operator=(context_scope const&) = delete;

    // The innermost scope of the calling thread, or null.
    static context_scope const* innermost() { return innermost_slot(); }
    context_scope const* enclosing() const { return enclosing_; }
    // Makes `scope` the innermost again: the scopes inside it were left without being destroyed, as
    // a body is left when the execution monitor jumps out of it after a signal or a time-out.
    static void resume_at(context_scope const* scope) { innermost_slot() = scope; }
    void print(std::ostream& os) const { print_(*this, os); }

protected:
    using printer = void (*)(context_scope const&, std::ostream&);
    explicit context_scope(printer print_with);
    // A scope left by an exception keeps its text for the report of that exception, should it end
    // the test case.
    ~context_scope();

private:
    // Defined with the log, so that a program and a shared library see the same stack.
    static context_scope const*& innermost_slot();

    printer print_;
    context_scope const* enclosing_;
    // The exceptions in flight when the scope was made: more at its end means it is being left by one.
    int exceptions_;
};

template <typename Print>
class context_scope_of : public context_scope {
public:
    explicit context_scope_of(Print printer_of)
        : context_scope(&print_with), print_(static_cast<Print&&>(printer_of)) {}

private:
    static void print_with(context_scope const& self, std::ostream& os) {
        context_stream stream(os);
        static_cast<context_scope_of const&>(self).print_(stream);
    }

    Print print_;
};

template <typename Print>
context_scope_of<Print> make_context_scope(Print print) {
    return context_scope_of<Print>(static_cast<Print&&>(print));
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#define ORVEL_CONTEXT(M)                                                                                     \
    auto const ORVEL_TEST_UNIQUE_(orvel_context_scope_) = ::orvel::unit_test::ut_detail::make_context_scope( \
        [&](::orvel::unit_test::ut_detail::context_stream& orvel_context_stream_) {                          \
            orvel_context_stream_ << M;                                                                      \
        })

#endif
