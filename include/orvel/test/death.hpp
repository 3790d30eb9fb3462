#ifndef ORVEL_TEST_DEATH_HPP
#define ORVEL_TEST_DEATH_HPP

#include <orvel/test/detail/decompose_guard.hpp>

// Death checks: the statement runs in a child process, made by fork, and the check is about how
// that child ends.
//
//     ORVEL_CHECK_DEATH(parse(nullptr), "null input");          // dies, its standard error matching
//     ORVEL_CHECK_EXIT(quit(3), orvel::exited_with(3), "bye");  // ends as the predicate says
//
// The regular expression (ECMAScript) is searched for in the child's standard error; "" matches
// anything. Dying is being killed by a signal or exiting with a code other than 0. A statement
// that returns, or throws, does not die. The child's standard output goes nowhere. Like the
// other checks of a statement, these take no message after them.

#include <orvel/test.hpp>

#include <string>

namespace orvel {

// Predicates of ORVEL_CHECK_EXIT, given the child's wait status.
struct exited_with {
    explicit exited_with(int exit_code) : code(exit_code) {}
    bool operator()(int status) const;
    int code;
};
struct killed_by {
    explicit killed_by(int signal_number) : signal(signal_number) {}
    bool operator()(int status) const;
    int signal;
};

namespace test_tools {
namespace tt_detail {

// One child of a death check: made (by fork) when the object is, waited for by finish(). In the
// child, in_child() is true and the statement runs with the monitor's signal handling and time
// limit off; it must end by child_ended().
class death_child {
public:
    death_child();
    death_child(death_child const&) = delete;
    death_child& operator=(death_child const&) = delete;
    ~death_child();

    bool in_child() const { return pid_ == 0; }
    [[noreturn]] void child_ended(bool threw);

    // In the parent: waits for the child and reads its standard error; false when no child was made.
    bool finish();

    int status() const { return status_; }
    std::string const& standard_error() const { return standard_error_; }
    // What the child said about its statement: 'r' returned, 't' threw, 0 nothing (it died).
    char statement_end() const { return statement_end_; }

private:
    int pid_ = -1;
    int error_pipe_ = -1;
    int status_pipe_ = -1;
    int status_ = 0;
    char statement_end_ = 0;
    std::string standard_error_;
};

bool dies(int status);

// The check of a child that finish() waited for; predicate_text null for ORVEL_CHECK_DEATH.
pending_entry* report_death(check_site const& site, death_child const& child, bool made, bool ended_as,
                            char const* statement, char const* predicate_text, char const* pattern);
bool error_matches(std::string const& standard_error, char const* pattern);

template <typename P>
pending_entry* check_death(check_site const& site, death_child& child, P const& predicate,
                           char const* statement, char const* predicate_text, char const* pattern) {
    bool const made = child.finish();
    bool const ended_as = made && child.statement_end() == 0 && predicate(child.status());
    if (ended_as && error_matches(child.standard_error(), pattern) && pass_fast(site))
        return nullptr;
    return report_death(site, child, made, ended_as, statement, predicate_text, pattern);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#define ORVEL_TT_DEATH(L, S, P, RE, TS, TP)                                                                  \
    ORVEL_TT_STATEMENT_CHECK(                                                                                \
        L, ORVEL_TT_NS::death_child orvel_tt_child_; if (orvel_tt_child_.in_child()) {                       \
            bool orvel_tt_threw_ = false;                                                                    \
            try {                                                                                            \
                S;                                                                                           \
            } catch (...) {                                                                                  \
                orvel_tt_threw_ = true;                                                                      \
            }                                                                                                \
            orvel_tt_child_.child_ended(orvel_tt_threw_);                                                    \
        } orvel_tt_pending_ = ORVEL_TT_NS::check_death(orvel_tt_site_, orvel_tt_child_, P, TS, TP, RE);)

#define ORVEL_WARN_DEATH(S, RE) ORVEL_TT_DEATH(tl_warning, S, ORVEL_TT_NS::dies, RE, #S, nullptr)
#define ORVEL_CHECK_DEATH(S, RE) ORVEL_TT_DEATH(tl_check, S, ORVEL_TT_NS::dies, RE, #S, nullptr)
#define ORVEL_REQUIRE_DEATH(S, RE) ORVEL_TT_DEATH(tl_critical, S, ORVEL_TT_NS::dies, RE, #S, nullptr)

#define ORVEL_WARN_EXIT(S, P, RE) ORVEL_TT_DEATH(tl_warning, S, P, RE, #S, #P)
#define ORVEL_CHECK_EXIT(S, P, RE) ORVEL_TT_DEATH(tl_check, S, P, RE, #S, #P)
#define ORVEL_REQUIRE_EXIT(S, P, RE) ORVEL_TT_DEATH(tl_critical, S, P, RE, #S, #P)

#endif
