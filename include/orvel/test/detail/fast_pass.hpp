#ifndef ORVEL_TEST_DETAIL_FAST_PASS_HPP
#define ORVEL_TEST_DETAIL_FAST_PASS_HPP

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>

namespace orvel {
namespace test_tools {
namespace tt_detail {

struct check_site;

// The effects check_impl has for a passed check whose entry the log would not write, when they
// can be had without the entry protocol; false when the caller must call check_impl instead.
bool pass_fast(unit_test::const_string source_file, std::size_t source_line);

} // namespace tt_detail
} // namespace test_tools

namespace unit_test {

namespace ut_detail {

// What a passed check needs, worked out once from the observers, the running test case, the
// results collector and the log, and kept until one of them changes. Plain data with a constant
// initialiser, so that a passing check reads it without a call and before any dynamic
// initialisation. Each thread has its own: only the thread that runs the test case ever finds the
// fast path open; checks on other threads take the locked way through check_impl.
struct fast_pass_state {
    // The running case's passed-assertion count when counting it, putting the log stream's format
    // back and noting its place in the log is all a passed check has to do; null otherwise.
    unsigned long* sole_counter;
    // The same count when other observers want passed assertions too (they are told after it is
    // counted); null when a passed check must go through check_impl.
    unsigned long* counter;
    // Whether the pointers are up to date.
    bool valid;
    // Not worked out, and left as it is when the rest is invalidated: the static site of this
    // thread's last passed check whose place the log's current entry takes when this thread next
    // reads it, or null. Kept here, per thread and beside the counter that the same check updates,
    // so that a passing check notes its place with one store and without a lock while another
    // thread writes an entry.
    test_tools::tt_detail::check_site const* passed_check_site;
};
// Defined here with its constant initialiser, so that every unit that reads it (a check compiled
// into the test program) reads the variable itself, with no call to find out whether it still has
// to be initialised. The compiler picks the access: direct in a program, through the C library's
// lookup in a shared library, so that a library of test cases (and the test library with it) may
// be loaded with dlopen, which leaves it no room in the threads' static TLS blocks.
inline thread_local fast_pass_state fast_pass = {nullptr, nullptr, false, nullptr};

// The one way to invalidate the fast path: called by whatever changes something it depends on
// (the observers, the running case, the collector's records, the log's threshold or open entry),
// on the thread that makes the change, which for all but an entry is the thread of the run.
inline void invalidate_fast_pass() {
    fast_pass.sole_counter = nullptr;
    fast_pass.counter = nullptr;
    fast_pass.valid = false;
}

// Puts the log stream's format back, as every entry does, writing only the values that differ
// (defined by the log, which owns the format). Out of line: the stream's declarations are more
// than a check's header should include.
void put_back_log_format();

// A check belongs to a test case. Made while none runs (by a global object's constructor or
// destructor, for example, where the library's objects may not exist yet or any more) it has
// nothing to be counted for: the process then ends at once, with an error message on the standard
// error stream and the exit code 200.
void require_running_test_case();

// Whether the calling thread is the one that runs the current test case (set by the framework).
bool on_case_thread();

// Holds, for its lifetime, the lock that orders what checks from several threads do to the
// observers and to the framework's record of the running case. Re-entrant: a thread that holds it
// takes it again at once (an observer that makes a check, for example).
//
// Lock order: this lock first, the log's second. The observers are told under it (they need not
// be thread-safe), so a thread may take the log's inside it; the log never takes this one while it
// holds its own, and runs no code of the test program while it holds its own.
class checks_locked {
public:
    checks_locked();
    checks_locked(checks_locked const&) = delete;
    checks_locked& operator=(checks_locked const&) = delete;
    ~checks_locked();

private:
    bool took_;
};

// Counts a check for the running test case, from any thread: require_running_test_case, then the
// observers are told, under the lock.
void count_check(bool passed);

} // namespace ut_detail
} // namespace unit_test

namespace test_tools {
namespace tt_detail {

// pass_fast(site) when the fast path is not open with nothing but the counter to update.
bool pass_fast_slowly(check_site const& site);

// The same as pass_fast(file, line) for a check written at this site, which must have static
// storage duration: the log notes only its address. Inline, so that a passing check costs no
// call beyond putting the log's format back: a non-null sole counter means that counting,
// putting the format back and noting the place is all there is to do (what
// ut_detail::passed_check_log::take(site, true) does).
inline bool pass_fast(check_site const& site) {
    using namespace unit_test::ut_detail;
    unsigned long* const counter = fast_pass.sole_counter;
    if (__builtin_expect(!counter, 0))
        return pass_fast_slowly(site);
    ++*counter;
    fast_pass.passed_check_site = &site;
    put_back_log_format();
    return true;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
