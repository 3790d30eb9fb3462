#ifndef ORVEL_TEST_IMPL_PROGRESS_MONITOR_IPP
#define ORVEL_TEST_IMPL_PROGRESS_MONITOR_IPP

#include <orvel/test/progress_monitor.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <iostream>
#include <memory>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace progress {

// A row of asterisks under a 51-column ruler that reaches its end when the last expected test
// case is done.
class progress_bar {
public:
    progress_bar(std::ostream& s, unsigned long expected_count)
        : stream(s), expected(expected_count == 0 ? 1 : expected_count) {
        stream << "\n0%   10   20   30   40   50   60   70   80   90   100%\n"
                  "|----|----|----|----|----|----|----|----|----|----|"
               << std::endl;
    }

    void advance(unsigned long k) {
        done += k;
        if (done >= next_mark_at)
            draw_marks();
    }

    unsigned long count() const { return done; }

private:
    // At least one mark per drawing; the final mark and the line end only when done lands on expected.
    void draw_marks() {
        auto const wanted = static_cast<unsigned long>(static_cast<double>(done) / expected * 50.0);
        do {
            stream << '*' << std::flush;
            ++marks;
        } while (marks < wanted);
        next_mark_at = static_cast<unsigned long>(marks / 50.0 * expected);
        if (done == expected) {
            if (marks <= 50)
                stream << '*';
            stream << std::endl;
        }
    }

    std::ostream& stream;
    unsigned long done = 0;
    unsigned long expected;
    unsigned long next_mark_at = 0;
    unsigned long marks = 0;
};

struct progress_monitor_impl {
    std::ostream* stream = &std::cout;
    std::unique_ptr<progress_bar> bar;
};

progress_monitor_impl& s_pm_impl() {
    static progress_monitor_impl the_impl;
    return the_impl;
}

void advance_bar(unsigned long k) {
    progress_monitor_impl& impl = s_pm_impl();
    if (impl.bar)
        impl.bar->advance(k);
}

} // namespace progress
} // namespace ut_detail

void progress_monitor_t::test_start(unsigned long case_count) {
    ut_detail::progress::progress_monitor_impl& impl = ut_detail::progress::s_pm_impl();
    impl.bar.reset(new ut_detail::progress::progress_bar(*impl.stream, case_count));
}

// A fatal error doubles the count, so the bar jumps ahead and never reaches its line end.
void progress_monitor_t::test_aborted() {
    ut_detail::progress::progress_monitor_impl& impl = ut_detail::progress::s_pm_impl();
    if (impl.bar)
        impl.bar->advance(impl.bar->count());
}

void progress_monitor_t::test_unit_finish(test_unit const& tu, unsigned long) {
    if (tu.unit_type == unit_type_case)
        ut_detail::progress::advance_bar(1);
}

void progress_monitor_t::test_unit_skipped(test_unit const& tu) {
    if (tu.unit_type == unit_type_case) {
        ut_detail::progress::advance_bar(1);
        return;
    }
    test_case_counter counter;
    traverse_test_tree(static_cast<test_suite const&>(tu), counter);
    ut_detail::progress::advance_bar(counter.case_count);
}

void progress_monitor_t::set_stream(std::ostream& s) { ut_detail::progress::s_pm_impl().stream = &s; }

} // namespace unit_test
} // namespace orvel

#endif
