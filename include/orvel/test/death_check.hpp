#ifndef ORVEL_TEST_DEATH_CHECK_HPP
#define ORVEL_TEST_DEATH_CHECK_HPP

// Death checks: a statement run in a child process, checked by how that process ends and by what it
// wrote to its standard error. Only the programs that use them include this header.

#include <orvel/test/test_tools.hpp>

#include <string>

#include <signal.h>

namespace orvel {

// An end of a child process that ORVEL_CHECK_EXIT accepts: exited_with(code) a normal exit with that
// status, killed_by(signal) an end by that signal. It is called with the child's wait status, as
// any predicate of that check is.
class process_end {
public:
    bool operator()(int wait_status) const;

private:
    friend process_end exited_with(int code);
    friend process_end killed_by(int signal);
    process_end(bool by_signal, int value) : by_signal_(by_signal), value_(value) {}

    bool by_signal_;
    int value_;
};

process_end exited_with(int code);
process_end killed_by(int signal);

namespace test_tools {
namespace tt_detail {

// The end that ORVEL_CHECK_DEATH accepts: any but a normal exit with status 0.
struct died {
    bool operator()(int wait_status) const;
};

// One run of a death check's statement in a child process. Made in the parent, it flushes the
// standard streams and forks; in the child (in_child()) the macro runs the statement and ends the
// child with end_child; in the parent, outcome() waits for the child and judges how it ended and
// what it wrote to its standard error against the pattern (an ECMAScript regular expression).
class death_child {
public:
    enum statement_end : char { returned = 'r', threw = 't' };

    explicit death_child(std::string pattern);
    ~death_child();
    death_child(death_child const&) = delete;
    death_child& operator=(death_child const&) = delete;

    bool in_child() const { return in_child_; }
    // Tells the parent how the statement ended and ends the child with _exit.
    [[noreturn]] void end_child(statement_end end);

    template <typename P>
    predicate_result outcome(P const& ends_as) {
        if (!wait())
            return judge(false);
        bool const accepted = ended_ != returned && ended_ != threw && ends_as(wait_status_);
        return judge(accepted);
    }

    // The record a child that outlived its statement writes after its standard error: this check's
    // mark, then how the statement ended.
    static constexpr int mark_size = 12;

private:
    // Collects the child's standard error and its end; false when no child ran. A guarded call
    // ended meanwhile (a time-out) kills the child and reaps it before it goes on.
    bool wait();
    void take_end_record();
    void release_mask();
    predicate_result judge(bool accepted);

    // The signal mask before the check: a time-out or a request to end the run is held back from
    // the fork until the wait has begun, where it can end the wait and the child with it.
    sigset_t saved_mask_;
    bool mask_held_ = false;
    std::string pattern_;
    std::string problem_;
    std::string error_output_;
    int child_ = -1;
    // The parent's end of the pipe that the child's standard error goes into; in the child, its own
    // copy of the other end, which the end record goes to whatever the statement did to descriptor 2.
    int error_pipe_ = -1;
    int wait_status_ = 0;
    char mark_[mark_size] = {};
    char ended_ = 0;
    bool in_child_ = false;
};

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

// The statement runs in a lambda, so that a return, break or continue in it cannot leave the
// child running the rest of the test case; the child ends after the handler of an exception it
// threw, which frees the exception first.
#define ORVEL_TT_DEATH(L, S, P, R, TEXT)                                                                     \
    do {                                                                                                     \
        ORVEL_TT_SITE(L);                                                                                    \
        ORVEL_TT_NS::death_child orvel_tt_child_(R);                                                         \
        if (orvel_tt_child_.in_child()) {                                                                    \
            ORVEL_TT_NS::death_child::statement_end orvel_tt_end_ = ORVEL_TT_NS::death_child::returned;      \
            try {                                                                                            \
                [&]() { S; }();                                                                              \
            } catch (...) {                                                                                  \
                orvel_tt_end_ = ORVEL_TT_NS::death_child::threw;                                             \
            }                                                                                                \
            orvel_tt_child_.end_child(orvel_tt_end_);                                                        \
        }                                                                                                    \
        ORVEL_TT_NS::write_without_message(                                                                  \
            ORVEL_TT_NS::check_condition(orvel_tt_site_, orvel_tt_child_.outcome(P), TEXT));                 \
    } while (false)

// ORVEL_CHECK_DEATH(statement, "regex"): the statement ends the child by a signal or an exit status
// other than 0, and its standard error matches the regex (an empty one matches anything).
#define ORVEL_WARN_DEATH(S, R) ORVEL_TT_DEATH(tl_warning, S, ORVEL_TT_NS::died(), R, #S " dies")
#define ORVEL_CHECK_DEATH(S, R) ORVEL_TT_DEATH(tl_check, S, ORVEL_TT_NS::died(), R, #S " dies")
#define ORVEL_REQUIRE_DEATH(S, R) ORVEL_TT_DEATH(tl_critical, S, ORVEL_TT_NS::died(), R, #S " dies")

// ORVEL_CHECK_EXIT(statement, predicate, "regex"): the predicate accepts the child's wait status
// (orvel::exited_with(3), orvel::killed_by(SIGABRT) or any callable taking an int).
#define ORVEL_WARN_EXIT(S, P, R) ORVEL_TT_DEATH(tl_warning, S, P, R, #S " ends as " #P)
#define ORVEL_CHECK_EXIT(S, P, R) ORVEL_TT_DEATH(tl_check, S, P, R, #S " ends as " #P)
#define ORVEL_REQUIRE_EXIT(S, P, R) ORVEL_TT_DEATH(tl_critical, S, P, R, #S " ends as " #P)

#endif
