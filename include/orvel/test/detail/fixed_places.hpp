#ifndef ORVEL_TEST_DETAIL_FIXED_PLACES_HPP
#define ORVEL_TEST_DETAIL_FIXED_PLACES_HPP

// The places the library names in its own log entries. They are fixed texts rather than __FILE__
// and __LINE__, so that a log reads the same wherever and however the library was built (a
// header-only build would otherwise name the user's include path, and any edit of these files would
// move the numbers). The numbers are those of the first release's sources and are kept because
// logs, scripts and expected outputs compare them; they no longer point at the code that writes the
// entry.

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace ut_detail {

enum class fixed_place {
    test_aborted,            // the log's "Test is aborted" message
    expected_failures_check, // the results collector's check of a case's expected failures
    test_main_result_check,  // the test_main adapter's check of test_main's result
    seed_from_clock_message, // the message naming a random seed taken from the clock
    given_seed_message,      // the message naming a random seed given as a parameter
    pattern_file_warning     // the output test stream's warning about its pattern file
};

struct fixed_place_data {
    char const* file;
    std::size_t line;
};

constexpr fixed_place_data fixed_places[] = {
    {"orvel/test/impl/unit_test_log.ipp", 161}, {"orvel/test/impl/results_collector.ipp", 197},
    {"orvel/test/impl/test_main.ipp", 39},      {"orvel/test/impl/framework.ipp", 314},
    {"orvel/test/impl/framework.ipp", 319},     {"orvel/test/impl/test_tools.ipp", 425},
};

constexpr fixed_place_data fixed_place_of(fixed_place place) { return fixed_places[static_cast<int>(place)]; }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
