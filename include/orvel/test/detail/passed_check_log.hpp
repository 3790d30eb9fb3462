#ifndef ORVEL_TEST_DETAIL_PASSED_CHECK_LOG_HPP
#define ORVEL_TEST_DETAIL_PASSED_CHECK_LOG_HPP

namespace orvel {
namespace test_tools {
namespace tt_detail {
struct check_site;
}
} // namespace test_tools

namespace unit_test {
namespace ut_detail {

// What the fast path of a passed check needs of the log, defined by the log, which owns the
// answers. The fast path is invalidated whenever one of them changes.
struct passed_check_log {
    // The threshold is above level_success, so a passed check's entry is never written.
    static bool drops();
    // That, and no entry is open: a passed check then only puts the stream's format back and
    // leaves its place in ut_detail::fast_pass.passed_check_site. Waits for the end of an entry
    // another thread is writing.
    static bool quiet();
    // The log's side of a passed check written at this site (static storage duration), while
    // drops() holds: when quiet, the format put back and the place noted; otherwise the effects of
    // an unwritten entry at the site, which ends the open entry.
    static void take(test_tools::tt_detail::check_site const& site, bool quiet);
};

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
