#ifndef ORVEL_TEST_SKIP_HPP
#define ORVEL_TEST_SKIP_HPP

// Ending the running test case as skipped, from its body, its fixture's constructor or a function
// they call, on the case's own thread:
//
//   ORVEL_SKIP("no network here");
//   ORVEL_SKIP_IF(!have_network(), "no network here");
//
// The case then counts as skipped, not as failed, unless it had failed before the skip; the log, the
// reports and the JUnit file show the reason. The body is left as a failed ORVEL_REQUIRE leaves it:
// its objects are destroyed, the fixture's destructor runs.

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// Records the skip of the running case (the reason and the place are copied) and leaves the body.
[[noreturn]] void skip_running_case(const_string reason, char const* file, std::size_t line);

// The skip the running case asked for; views text that lasts until the next case starts.
struct skip_request {
    const_string reason;
    const_string file;
    unsigned long line;
};

// The skip of the case whose body ran last on this thread, or null when it did not skip itself.
skip_request const* requested_skip();

// Forgets the skip, before a case runs.
void forget_skip();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#define ORVEL_SKIP(reason) ::orvel::unit_test::ut_detail::skip_running_case((reason), __FILE__, __LINE__)

#define ORVEL_SKIP_IF(condition, reason)                                                                     \
    do {                                                                                                     \
        if (condition)                                                                                       \
            ORVEL_SKIP(reason);                                                                              \
    } while (false)

#endif
