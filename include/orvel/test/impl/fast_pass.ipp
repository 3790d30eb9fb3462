#ifndef ORVEL_TEST_IMPL_FAST_PASS_IPP
#define ORVEL_TEST_IMPL_FAST_PASS_IPP

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/passed_check_log.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace passed_checks {

// Whether the calling thread holds the checks lock.
thread_local bool t_holds_checks = false;

// A thread that finds it taken blocks until it is given back, rather than spinning.
std::mutex s_checks_mutex;

// Works the fast path out afresh. A passed check can skip check_impl while a test case runs, the
// log would drop its entry, and the results collector, registered once, is the one observer that
// counts it: its counter then stands for the collector, and the other observers that want passed
// assertions are told of the check one by one. The sole counter needs the log quiet as well (no
// entry open), so that the check's effects on the log are no more than passed_check_log::take(site, true).
void refresh() {
    checks_locked const locked;
    unsigned long* sole_counter = nullptr;
    unsigned long* shared_counter = nullptr;
    unit_id const id = current_case_id();
    if (id != invalid_unit_id && on_case_thread() && passed_check_log::drops()) {
        test_observer const* const collector = &results_collector_t::instance();
        int collectors = 0;
        bool others_want_them = false;
        for (test_observer const* observer : registered_observers()) {
            if (observer == collector)
                ++collectors;
            else if (observer->wants_passed_assertions())
                others_want_them = true;
        }
        if (collectors == 1) {
            unsigned long* const counter = results_collector_t::instance().passed_assertion_counter(id);
            bool const sole = !others_want_them && passed_check_log::quiet();
            (sole ? sole_counter : shared_counter) = counter;
        }
    }
    fast_pass.sole_counter = sole_counter;
    fast_pass.counter = shared_counter;
    fast_pass.valid = true;
}

void tell_the_others() {
    checks_locked const locked;
    test_observer const* const collector = &results_collector_t::instance();
    for (test_observer* observer : registered_observers()) {
        if (observer != collector)
            observer->assertion_result(true);
    }
}

// A passed check when the fast path is not known to be open with nothing but the counter to
// update: works it out again when it is stale, then counts, tells the other observers and leaves
// the check's place in the log, or declines. note_place(quiet) leaves the place; quiet says that
// the log has no entry open (otherwise the place must be left as an unwritten entry, which ends it).
template <typename NotePlace>
bool slowly(NotePlace const& note_place) {
    if (!fast_pass.valid)
        refresh();
    if (unsigned long* const counter = fast_pass.sole_counter) {
        ++*counter;
        note_place(true);
        return true;
    }
    unsigned long* const counter = fast_pass.counter;
    if (!counter)
        return false;
    ++*counter;
    tell_the_others();
    note_place(false);
    return true;
}

} // namespace passed_checks

checks_locked::checks_locked() : took_(!passed_checks::t_holds_checks) {
    if (!took_)
        return;
    passed_checks::s_checks_mutex.lock();
    passed_checks::t_holds_checks = true;
}

checks_locked::~checks_locked() {
    if (!took_)
        return;
    passed_checks::t_holds_checks = false;
    passed_checks::s_checks_mutex.unlock();
}

void count_check(bool passed) {
    checks_locked const locked;
    require_running_test_case();
    framework::assertion_result(passed);
}

// Only the C streams are used: a global object's constructor may run before the standard C++
// streams are set up, its destructor after the library's own objects are gone.
void require_running_test_case() {
    checks_locked const locked;
    if (current_case_id() != invalid_unit_id)
        return;
    std::fflush(nullptr);
    std::fputs("Orvel.Test error: check made outside any test case\n", stderr);
    std::_Exit(200);
}

} // namespace ut_detail
} // namespace unit_test

namespace test_tools {
namespace tt_detail {

// Kept out of line and cold, so that the usual case of pass_fast is all that a passing check
// compiles to.
[[gnu::cold, gnu::noinline]] bool pass_fast_slowly(check_site const& site) {
    using namespace unit_test;
    return ut_detail::passed_checks::slowly(
        [&site](bool quiet) { ut_detail::passed_check_log::take(site, quiet); });
}

bool pass_fast(unit_test::const_string source_file, std::size_t source_line) {
    using namespace unit_test;
    return ut_detail::passed_checks::slowly(
        [&](bool) { unit_test_log_t::instance().unwritten_entry(source_file, source_line, level_success); });
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
