#ifndef ORVEL_TEST_DETAIL_CHECK_MESSAGE_HPP
#define ORVEL_TEST_DETAIL_CHECK_MESSAGE_HPP

// Where a check is written (its static site) and what a failed check leaves for the message
// streamed after its macro: the builder of that message and the outcome that writes the entry
// with it. Part of <orvel/test/test_tools.hpp>.

#include <orvel/test/detail/value_printing.hpp>
#include <orvel/test/predicate_result.hpp>

#include <cstddef>
#include <iosfwd>

namespace orvel {
namespace unit_test {
namespace ut_detail {
class composed_text;
}
} // namespace unit_test

namespace test_tools {
namespace tt_detail {

// Where a check is written and how severe it is; the file name is a literal of known length. The
// macros make one static constant site per use (ORVEL_TT_SITE), so a check builds nothing at run
// time and the log may keep a site's address.
struct check_site {
    tool_level level;
    char const* file;
    std::size_t file_length;
    std::size_t line;
};

// Collects a message streamed by the test program ("x is " << x); it borrows a stream from the
// library on first use and gives it back at its end, so a message never streamed costs nothing.
class message_builder {
public:
    message_builder() = default;
    // The message of the check at site, whose outcome is holds: should streaming the message throw,
    // the outcome is still reported to the framework before the exception leaves the check.
    message_builder(check_site const& site, bool holds);
    message_builder(message_builder const&) = delete;
    message_builder& operator=(message_builder const&) = delete;
    ~message_builder() {
        if (stream_ || site_)
            finish();
    }

    // A scalar is taken by value, so that streaming a loop's counter into a failed check's message
    // does not make the loop keep the counter in memory.
    template <typename T, enable_if_t<is_scalar_v<T>, int> = 0>
    message_builder& operator<<(T value) {
        append({&value, &print_plain_operand<T>});
        return *this;
    }
    template <typename T, enable_if_t<!is_scalar_v<T>, int> = 0>
    message_builder& operator<<(T const& value) {
        append({&value, &print_plain_operand<T>});
        return *this;
    }
    message_builder& operator<<(char const* text);
    message_builder& operator<<(std::ostream& (*manipulator)(std::ostream&));
    message_builder& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

    unit_test::ut_detail::composed_text& stream();
    // Whether anything was streamed: the stream is borrowed only then.
    bool has_text() const { return stream_ != nullptr; }
    // The check's report has taken the message: nothing is left to report at the builder's end.
    void reported() { site_ = nullptr; }
    // Gives the stream back, leaving the builder as a new one; for a builder that is kept and reused.
    void clear();

private:
    void append(log_operand value);
    void finish();

    unit_test::ut_detail::composed_text* stream_ = nullptr;
    check_site const* site_ = nullptr;
    int exceptions_ = 0;
    bool holds_ = false;
};

struct pending_entry;

// What a check leaves for the message streamed after its macro (ORVEL_CHECK_EQUAL(a, b) << "row "
// << i): nothing when it passed, otherwise its entry, counted and composed but not yet written.
// The macro streams the message only in the branch of a failed check, into the builder the entry
// keeps, and then writes the entry with it; no builder is made in the test program's function.
class check_outcome {
public:
    check_outcome() = default;
    explicit check_outcome(pending_entry* pending) : pending_(pending) {}
    check_outcome(check_outcome const&) = delete;
    check_outcome& operator=(check_outcome const&) = delete;
    // Should the message throw, the entry is written without it as the exception leaves.
    ~check_outcome() {
        if (__builtin_expect(pending_ != nullptr, 0))
            abandon(pending_);
    }

    // Whether nothing is left to write: the check passed (its entry, if any, is written).
    explicit operator bool() const { return pending_ == nullptr; }

    // The builder of the failed check's message, kept with its entry.
    message_builder& message() { return message_of(*pending_); }
    // Writes the entry with the message's text after its own (". " and the text, when there is
    // one); after a failed critical check the test case then ends.
    void write() {
        pending_entry* const pending = pending_;
        pending_ = nullptr;
        write_with_message(pending);
    }

private:
    // The library's side takes the entry, never the outcome: the outcome's address stays in the
    // program's function, so that the compiler keeps it in a register and drops the loop of a
    // check it sees pass.
    static message_builder& message_of(pending_entry& pending);
    static void write_with_message(pending_entry* pending);
    static void abandon(pending_entry* pending) noexcept;

    pending_entry* pending_ = nullptr;
};

// Writes the entry of a failed check that takes no message after it (the checks of a statement).
inline void write_without_message(pending_entry* pending) {
    if (pending)
        check_outcome(pending).write();
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
