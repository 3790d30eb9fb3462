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

// The same for a check written at this site, which must have static storage duration: the log
// notes only its address.
bool pass_fast(check_site const& site);

} // namespace tt_detail
} // namespace test_tools

namespace unit_test {
namespace ut_detail {

// What a passed check needs, worked out once from the observers, the running test case, the
// results collector and the log, and kept until one of them changes. Plain data with a constant
// initialiser, so that a passing check reads it without a call and before any dynamic
// initialisation.
struct fast_pass_state {
    // The running case's passed-assertion count when counting it is all a passed check has to do
    // besides noting its place in the log; null otherwise.
    unsigned long* sole_counter;
    // The same count when other observers want passed assertions too (they are told after it is
    // counted); null when a passed check must go through check_impl.
    unsigned long* counter;
    // Whether the two pointers are up to date.
    bool valid;
};
extern fast_pass_state fast_pass;

// The one way to invalidate the fast path: called by whatever changes something it depends on
// (the observers, the running case, the collector's records, the log's threshold or open entry).
inline void invalidate_fast_pass() { fast_pass = {nullptr, nullptr, false}; }

// A check belongs to a test case. Made while none runs (by a global object's constructor or
// destructor, for example, where the library's objects may not exist yet or any more) it has
// nothing to be counted for: the process then ends at once, with an error message on the standard
// error stream and the exit code 200.
void require_running_test_case();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
