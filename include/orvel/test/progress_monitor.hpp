#ifndef ORVEL_TEST_PROGRESS_MONITOR_HPP
#define ORVEL_TEST_PROGRESS_MONITOR_HPP

#include <orvel/test/singleton.hpp>
#include <orvel/test/test_observer.hpp>

#include <iosfwd>

namespace orvel {
namespace unit_test {

// Draws a progress bar that fills as test cases finish or are skipped.
class progress_monitor_t : public test_observer, public singleton<progress_monitor_t> {
public:
    void test_start(unsigned long case_count) override;
    void test_aborted() override;

    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override;
    void test_unit_skipped(test_unit const& tu) override;

    // Nothing to do for a passed assertion.
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

    // The next bar is drawn on s; the current one keeps its stream.
    void set_stream(std::ostream& s);

private:
    friend class singleton<progress_monitor_t>;
    progress_monitor_t() = default;
};

namespace {
progress_monitor_t& progress_monitor = progress_monitor_t::instance();
}

} // namespace unit_test
} // namespace orvel

#endif
