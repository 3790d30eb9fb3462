#ifndef ORVEL_TEST_IMPL_FRAMEWORK_IPP
#define ORVEL_TEST_IMPL_FRAMEWORK_IPP

#include <orvel/test/detail/framework_state.hpp>
#include <orvel/test/framework.hpp>

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/detail/made_cases.hpp>
#include <orvel/test/detail/parallel_run.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/detail/watchdog.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/progress_monitor.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/singleton.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <list>
#include <stdexcept>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The order in which the framework binds the process-wide objects: the log first, so that it is
// destroyed last, after everything that may write to it at exit.
void make_process_objects() {
    process_objects_made = true;
    singleton<unit_test_log_t>::made();
    singleton<unit_test_monitor_t>::made();
    singleton<results_collector_t>::made();
    singleton<progress_monitor_t>::made();
}

namespace core {

// Set while the framework state exists: a unit destroyed after it (or by it) has no registry to
// leave. Constant-initialised, so it is right before any dynamic initialisation too.
bool s_alive = false;

// The seed of the last shuffled order, as rand() was seeded with it.
unsigned int s_shuffle_seed = 0;

// Where the shuffle seed message of a run appears to come from in the log.
constexpr char const* seed_message_file = fixed_place_of(fixed_place::seed_from_clock_message).file;
constexpr std::size_t time_seed_line = fixed_place_of(fixed_place::seed_from_clock_message).line;
constexpr std::size_t given_seed_line = fixed_place_of(fixed_place::given_seed_message).line;

template <typename Seed>
void log_seed(Seed seed, std::size_t line) {
    wrap_stringstream message;
    message << "Test cases order is shuffled using seed: " << seed;
    test_tools::tt_detail::check_impl(false, message, seed_message_file, line,
                                      test_tools::tt_detail::tl_warning,
                                      test_tools::tt_detail::ct_log_message, 0);
}

// Seeds rand() for the shuffled order of every suite walk; seed 0 keeps the declared order.
void seed_shuffle() {
    int const seed = runtime_config::random_seed();
    if (seed == 0)
        return;
    if (seed == 1) {
        unsigned int const now = static_cast<unsigned int>(std::time(nullptr));
        log_seed(now, time_seed_line);
        std::srand(now);
        s_shuffle_seed = now;
        return;
    }
    // The message shows the value as stored, as random_seed() returns it.
    log_seed(seed, given_seed_line);
    std::srand(static_cast<unsigned int>(seed));
    s_shuffle_seed = static_cast<unsigned int>(seed);
}

// Marks a run as in progress for the scope's lifetime, so that an exception leaving a run does not
// leave the framework believing a run is still going on.
class run_scope {
public:
    explicit run_scope(bool& run_in_progress) : flag_(run_in_progress), enclosing_(run_in_progress) {
        flag_ = true;
    }
    run_scope(run_scope const&) = delete;
    run_scope& operator=(run_scope const&) = delete;
    ~run_scope() { flag_ = enclosing_; }

    bool enclosing() const { return enclosing_; }

private:
    bool& flag_;
    bool const enclosing_;
};

} // namespace core
} // namespace ut_detail

namespace {

ut_detail::core::framework_impl& s_frk_impl() {
    static ut_detail::core::framework_impl the_state;
    return the_state;
}

} // namespace

namespace ut_detail {
namespace core {

framework_impl& state() { return s_frk_impl(); }

// The registered unit id when its kind is one of t; an identifier that was never registered is
// reported like a unit of the wrong kind.
test_unit& registered(unit_id id, test_unit_type t) {
    test_unit* const found = s_frk_impl().unit_table.find(id);
    if (found == nullptr || (found->unit_type & t) == 0)
        throw std::logic_error("Invalid test unit type");
    return *found;
}

framework_impl::framework_impl() { s_alive = true; }

innermost_run_scope::innermost_run_scope(framework_impl& s, unit_id root, bool frames)
    : state_(s), record_{root, frames, s.current_case_id, s.current_case_started, s.innermost_run} {
    checks_locked const locked;
    state_.innermost_run = &record_;
}

innermost_run_scope::~innermost_run_scope() {
    checks_locked const locked;
    state_.innermost_run = record_.enclosing;
}

framework_impl::~framework_impl() {
    s_alive = false;
    unit_table.for_each([](test_unit& tu) {
        if (tu.unit_type == unit_type_suite)
            delete static_cast<test_suite*>(&tu);
        else if (!destroy_made_case(static_cast<test_case&>(tu)))
            delete static_cast<test_case*>(&tu);
    });
    release_made_cases();
}

} // namespace core
} // namespace ut_detail

namespace framework {

void init(int argc, char** argv) {
    runtime_config::init(&argc, argv);
    // --help needs neither the observers nor the test tree, and ends the program here.
    run_control::answer_help();

    unit_test_log.set_threshold_level(runtime_config::log_level());
    unit_test_log.set_format(runtime_config::log_format());

    results_reporter::set_level(runtime_config::report_level());
    results_reporter::set_format(runtime_config::report_format());

    register_observer(results_collector);
    register_observer(unit_test_log);
    if (runtime_config::show_progress())
        register_observer(progress_monitor);

    if (runtime_config::detect_memory_leak() > 0)
        detect_memory_leak(runtime_config::detect_memory_leak());

    test_suite* const master = init_unit_test_suite(argc, argv);
    if (!master)
        throw std::logic_error("Fail to initialize test suite");
    runtime_config::check_left_arguments(argc, argv);
    s_frk_impl().master_suite_id = master->identifier;
    // Cases and suites that registered themselves join the tree the hook returned, after its members.
    ut_detail::build_registered_units(*master);

    run_control::prepare();
    ut_detail::register_listeners();
}

void register_test_unit(test_case* tc) {
    ut_detail::core::framework_impl& state = s_frk_impl();
    if (tc->identifier != invalid_unit_id)
        throw std::logic_error("Test case already registered");
    if (state.next_case_id == ut_detail::core::last_case_id_bound)
        throw std::logic_error("Too many test cases");
    state.unit_table.add(state.next_case_id, tc);
    tc->identifier = state.next_case_id++;
}

void register_test_unit(test_suite* ts) {
    ut_detail::core::framework_impl& state = s_frk_impl();
    if (ts->identifier != invalid_unit_id)
        throw std::logic_error("Test suite already registered");
    if (state.next_suite_id == ut_detail::core::suite_id_bound)
        throw std::logic_error("Too many test suites");
    state.unit_table.add(state.next_suite_id, ts);
    ts->identifier = state.next_suite_id++;
}

void deregister_test_unit(test_unit* tu) {
    if (!ut_detail::core::s_alive || tu->identifier == invalid_unit_id)
        return;
    ut_detail::core::framework_impl& state = s_frk_impl();
    if (state.unit_table.find(tu->identifier) != tu)
        return;
    state.unit_table.erase(tu->identifier);
    test_unit* const parent = state.unit_table.find(tu->parent_id);
    if (parent != nullptr && parent->unit_type == unit_type_suite) {
        std::vector<unit_id>& siblings = static_cast<test_suite*>(parent)->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), tu->identifier), siblings.end());
    }
    if (state.master_suite_id == tu->identifier)
        state.master_suite_id = invalid_unit_id;
    tu->identifier = invalid_unit_id;
}

test_unit const& get(unit_id id, test_unit_type t) { return ut_detail::core::registered(id, t); }

template <>
test_unit const& get<test_unit>(unit_id id) {
    return ut_detail::core::registered(id, unit_type_any);
}

template <>
test_case const& get<test_case>(unit_id id) {
    return static_cast<test_case const&>(ut_detail::core::registered(id, unit_type_case));
}

template <>
test_suite const& get<test_suite>(unit_id id) {
    return static_cast<test_suite const&>(ut_detail::core::registered(id, unit_type_suite));
}

test_unit& get_mutable(unit_id id) { return ut_detail::core::registered(id, unit_type_any); }

test_case const& current_test_case() { return get<test_case>(s_frk_impl().current_case_id); }

test_unit const& current_test_unit() { return get<test_unit>(s_frk_impl().current_case_id); }

test_suite const& master_test_suite() { return get<test_suite>(s_frk_impl().master_suite_id); }

void register_observer(test_observer& o) {
    s_frk_impl().observer_list.push_back(&o);
    ut_detail::invalidate_fast_pass();
}

void reset_observers() {
    s_frk_impl().observer_list.clear();
    ut_detail::invalidate_fast_pass();
}

void run(unit_id id, bool join_current_run) {
    ut_detail::core::framework_impl& state = s_frk_impl();
    if (id == invalid_unit_id)
        id = state.master_suite_id;
    if (id == invalid_unit_id)
        throw std::logic_error("Test unit is initialized");

    // Before anything is announced: a tree whose prerequisites cannot be met runs nothing.
    ut_detail::prepare_run_order(id, id == state.master_suite_id);

    test_case_counter counter;
    traverse_test_tree(id, counter);

    ut_detail::core::run_scope const in_progress(state.run_in_progress);
    bool const frames_run = !join_current_run || !in_progress.enclosing();
    ut_detail::core::innermost_run_scope const innermost(state, id, frames_run);
    // The cases' guarded calls find the signal handling in place, and a signal that asks the process to
    // end finishes the run first; so does a case that cannot be interrupted, from the watchdog.
    orvel::detail::watchdog::set_finisher(&ut_detail::core::finish_stuck_run);
    signal_scope const signals(runtime_config::catch_sys_errors(), true);

    if (frames_run)
        ut_detail::core::notify([&](test_observer& o) { o.test_start(counter.case_count); });

    ut_detail::core::seed_shuffle();

    state.case_end_carried = false;
    try {
        if (ut_detail::runs_in_workers(id))
            ut_detail::run_in_workers(id, state);
        else
            // --repeat walks the tree again within the same run.
            for (unsigned long iteration = 1;
                 run_control::next_iteration(iteration, id, !in_progress.enclosing()); ++iteration)
                traverse_test_tree(id, state);
    } catch (test_aborted const&) {
        // A fatal error or --abort_after ended the run; every unit it reached has been finished.
    }
    state.case_end_carried = false;

    if (frames_run)
        ut_detail::core::notify([](test_observer& o) { o.test_finish(); });
}

void run(test_unit const* tu, bool join_current_run) { run(tu->identifier, join_current_run); }

void assertion_result(bool passed) {
    ut_detail::core::notify([=](test_observer& o) { o.assertion_result(passed); });
}

void exception_caught(execution_exception const& ex) {
    ut_detail::core::notify([&](test_observer& o) { o.exception_caught(ex); });
}

// A failed critical check may come from another thread than the case's.
void test_unit_aborted() {
    ut_detail::checks_locked const locked;
    test_unit const& tu = current_test_unit();
    ut_detail::core::notify([&](test_observer& o) { o.test_unit_aborted(tu); });
}

} // namespace framework

namespace ut_detail {

// Invalid as well once the state is gone: a check in a global destructor may come after it.
unit_id current_case_id() { return core::s_alive ? s_frk_impl().current_case_id : invalid_unit_id; }

int finish_program() {
    results_reporter::make_report(report_level_unset, invalid_unit_id);
    // A signal that asked the process to end has finished the run; now the process ends by it.
    if (int const sig = orvel::ending_signal())
        orvel::end_by_signal(sig);
    run_control::finish();
    if (runtime_config::no_result_code())
        return exit_success;
    return results_collector.results(framework::master_test_suite().identifier).result_code();
}

int internal_error(char const* reason) {
    std::cerr << "Orvel.Test internal framework error: " << reason << std::endl;
    return internal_error_code;
}

void reserve_case_slots(unsigned long count) { s_frk_impl().unit_table.reserve_cases(count); }

unsigned int shuffle_seed() { return core::s_shuffle_seed; }

std::list<test_observer*> const& registered_observers() { return s_frk_impl().observer_list; }

} // namespace ut_detail

} // namespace unit_test
} // namespace orvel

#endif
