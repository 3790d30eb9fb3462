#ifndef ORVEL_TEST_IMPL_FRAMEWORK_IPP
#define ORVEL_TEST_IMPL_FRAMEWORK_IPP

#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/framework.hpp>

#include <orvel/test/detail/fast_pass.hpp>
#include <orvel/test/detail/made_cases.hpp>
#include <orvel/test/detail/parallel_run.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/detail/shared_fixtures.hpp>
#include <orvel/test/detail/watchdog.hpp>

// The process-wide objects are bound in this order: log, unit test monitor, results collector,
// progress monitor.
// clang-format off
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_monitor.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/progress_monitor.hpp>
// clang-format on

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/run_control.hpp>
#include <orvel/test/skip.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iostream>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

namespace orvel {
namespace unit_test {
namespace {

constexpr unit_id frk_first_case_id = 0x10000;
constexpr unit_id frk_first_suite_id = 1;
constexpr unit_id frk_last_case_id_bound = invalid_unit_id - 1;
constexpr unit_id frk_suite_id_bound = 0xFF00;

// Set while the framework state exists: a unit destroyed after it (or by it) has no registry to
// leave. Constant-initialised, so it is right before any dynamic initialisation too.
bool s_frk_alive = false;

} // namespace

// The registered units by identifier. Identifiers only grow, those of suites from
// frk_first_suite_id and those of cases from frk_first_case_id, so each kind is a vector indexed
// from its first identifier, and a unit that leaves the registry leaves an empty slot: finding a
// unit is an index, which walks over the tree do for every member.
class frk_unit_table {
public:
    // `id` is the next identifier of its kind.
    void add(unit_id id, test_unit* tu) { slots(id).push_back(tu); }

    void reserve_cases(std::size_t count) { cases_.reserve(cases_.size() + count); }

    // Null for an identifier that is not registered.
    test_unit* find(unit_id id) const {
        bool const is_case = is_test_case_id(id);
        std::vector<test_unit*> const& units = is_case ? cases_ : suites_;
        unit_id const first = is_case ? frk_first_case_id : frk_first_suite_id;
        return id >= first && id - first < units.size() ? units[id - first] : nullptr;
    }

    void erase(unit_id id) {
        if (find(id) != nullptr)
            slots(id)[id - (is_test_case_id(id) ? frk_first_case_id : frk_first_suite_id)] = nullptr;
    }

    // Every registered unit, in the order of their identifiers.
    template <typename Action>
    void for_each(Action action) const {
        for (std::vector<test_unit*> const* units : {&suites_, &cases_})
            for (test_unit* tu : *units)
                if (tu != nullptr)
                    action(*tu);
    }

private:
    std::vector<test_unit*>& slots(unit_id id) { return is_test_case_id(id) ? cases_ : suites_; }

    std::vector<test_unit*> suites_;
    std::vector<test_unit*> cases_;
};

// A run in progress, as the watchdog needs it to finish the run in the place of a case that cannot
// be interrupted: its root, whether it frames a run of its own, and the case whose body made it
// (a run made by a body runs inside the run of that case).
struct frk_run_record {
    unit_id root;
    bool frames;
    unit_id enclosing_case;
    std::clock_t enclosing_case_started;
    frk_run_record const* enclosing;
};

// The framework state: the registry of every test unit, the observers, and the visitor that
// runs the tree.
class framework_impl : public test_tree_visitor {
public:
    framework_impl() { s_frk_alive = true; }
    framework_impl(framework_impl const&) = delete;
    framework_impl& operator=(framework_impl const&) = delete;
    ~framework_impl() override;

    void visit(test_case const& tc) override;
    bool test_suite_start(test_suite const& ts) override;
    void test_suite_finish(test_suite const& ts) override;

    void set_current_case(unit_id id, std::clock_t started);
    // Makes (or destroys, in the reverse order) the shared fixtures of ts, with ts as the running unit.
    void set_up_shared_fixtures(test_suite const& ts);
    void tear_down_shared_fixtures(test_suite const& ts);
    bool run_case(test_case const& tc);
    std::clock_t case_start_clock();

    unit_id master_suite_id = invalid_unit_id;
    unit_id current_case_id = invalid_unit_id;
    // When the current case began, on the processor clock; and the innermost run in progress.
    // Both change under the checks lock.
    std::clock_t current_case_started = 0;
    frk_run_record const* innermost_run = nullptr;
    frk_unit_table unit_table;
    unit_id next_case_id = frk_first_case_id;
    unit_id next_suite_id = frk_first_suite_id;
    bool run_in_progress = false;
    // The processor clock and the monotonic clock as the last test case ended. The next case of the
    // same suite starts from that reading plus the time since, when little time has passed: one
    // processor-clock reading per case instead of two. Dropped at every other step of the walk and
    // at a run's start and end.
    std::clock_t last_case_end = 0;
    long long last_case_end_wall = 0;
    bool case_end_carried = false;
    std::list<test_observer*> observer_list;
};

namespace {

// Whether the calling thread is running a test case's body (and its finish notifications).
thread_local bool frk_runs_case = false;

// The seed of the last shuffled order, as rand() was seeded with it.
unsigned int s_frk_shuffle_seed = 0;

framework_impl& s_frk_impl() {
    static framework_impl the_state;
    return the_state;
}

// Where the shuffle seed message of a run appears to come from in the log.
constexpr char const* frk_seed_message_file =
    ut_detail::fixed_place_of(ut_detail::fixed_place::seed_from_clock_message).file;
constexpr std::size_t frk_time_seed_line =
    ut_detail::fixed_place_of(ut_detail::fixed_place::seed_from_clock_message).line;
constexpr std::size_t frk_given_seed_line =
    ut_detail::fixed_place_of(ut_detail::fixed_place::given_seed_message).line;

// Nanoseconds on the monotonic clock, which the C library reads without a system call.
long long frk_monotonic_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The longest time between two cases, in nanoseconds, over which the processor clock is not read again.
constexpr long long frk_carry_limit = 20000;
constexpr long long frk_ns_per_clock_tick = 1000000000LL / CLOCKS_PER_SEC;

template <typename Event>
void frk_notify(Event event) {
    for (test_observer* observer : s_frk_impl().observer_list)
        event(*observer);
}

template <typename Seed>
void frk_log_seed(Seed seed, std::size_t line) {
    wrap_stringstream message;
    message << "Test cases order is shuffled using seed: " << seed;
    test_tools::tt_detail::check_impl(false, message, frk_seed_message_file, line,
                                      test_tools::tt_detail::tl_warning,
                                      test_tools::tt_detail::ct_log_message, 0);
}

// Seeds rand() for the shuffled order of every suite walk; seed 0 keeps the declared order.
void frk_seed_shuffle() {
    int const seed = runtime_config::random_seed();
    if (seed == 0)
        return;
    if (seed == 1) {
        unsigned int const now = static_cast<unsigned int>(std::time(nullptr));
        frk_log_seed(now, frk_time_seed_line);
        std::srand(now);
        s_frk_shuffle_seed = now;
        return;
    }
    // The message shows the value as stored, as random_seed() returns it.
    frk_log_seed(seed, frk_given_seed_line);
    std::srand(static_cast<unsigned int>(seed));
    s_frk_shuffle_seed = static_cast<unsigned int>(seed);
}

// Makes id the current test case for the scope's lifetime; the enclosing case is current again
// afterwards, also when an observer's exception leaves the scope.
class frk_current_case_scope {
public:
    frk_current_case_scope(framework_impl& state, unit_id id, std::clock_t started)
        : state_(state), enclosing_(state.current_case_id), enclosing_started_(state.current_case_started) {
        state_.set_current_case(id, started);
    }
    frk_current_case_scope(frk_current_case_scope const&) = delete;
    frk_current_case_scope& operator=(frk_current_case_scope const&) = delete;
    ~frk_current_case_scope() { state_.set_current_case(enclosing_, enclosing_started_); }

private:
    framework_impl& state_;
    unit_id const enclosing_;
    std::clock_t const enclosing_started_;
};

// The processor time since `start`, in microseconds.
unsigned long frk_elapsed_since(std::clock_t start) {
    std::clock_t const stop = std::clock();
    return static_cast<unsigned long>(static_cast<double>(stop - start) / CLOCKS_PER_SEC * 1000000.0);
}

// Makes a run the innermost one in progress for the scope's lifetime.
class frk_innermost_run {
public:
    frk_innermost_run(framework_impl& state, unit_id root, bool frames)
        : state_(state), record_{root, frames, state.current_case_id, state.current_case_started,
                                 state.innermost_run} {
        ut_detail::checks_locked const locked;
        state_.innermost_run = &record_;
    }
    frk_innermost_run(frk_innermost_run const&) = delete;
    frk_innermost_run& operator=(frk_innermost_run const&) = delete;
    ~frk_innermost_run() {
        ut_detail::checks_locked const locked;
        state_.innermost_run = record_.enclosing;
    }

private:
    framework_impl& state_;
    frk_run_record const record_;
};

// Finishes a case in progress and then the suites it is in, innermost first, up to the root of its run.
// A case whose body ran the tree of the stuck case is ended by it too, and is aborted first.
void frk_finish_in_progress(framework_impl& state, unit_id case_id, std::clock_t started, unit_id root,
                            bool aborted) {
    test_unit const* unit = state.unit_table.find(case_id);
    if (unit == nullptr)
        return;
    state.set_current_case(case_id, started);
    if (aborted)
        frk_notify([&](test_observer& o) { o.test_unit_aborted(*unit); });
    unsigned long const elapsed = frk_elapsed_since(started);
    frk_notify([&](test_observer& o) { o.test_unit_finish(*unit, elapsed); });
    while (unit->identifier != root && (unit = state.unit_table.find(unit->parent_id)) != nullptr)
        frk_notify([&](test_observer& o) { o.test_unit_finish(*unit, 0); });
}

void frk_flush_standard_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// Called on a thread of the watchdog's when the running case's body cannot be interrupted: the case ends
// with `error` and stops the run as a fatal error does, every unit and run in progress is finished,
// and the program ends as main ends it. The checks lock is kept to the end, so that checks the stuck
// body still makes wait instead of changing the records meanwhile.
void frk_finish_stuck_run(execution_exception const& error) {
    framework_impl& state = s_frk_impl();
    if (test_unit const* const stuck = state.unit_table.find(state.current_case_id))
        orvel::detail::watchdog::name_stuck_case(stuck->unit_name);
    try {
        ut_detail::checks_locked const locked;
        if (state.current_case_id != invalid_unit_id) {
            framework::exception_caught(error);
            framework::test_unit_aborted();
        }
        frk_notify([](test_observer& o) { o.test_aborted(); });
        unit_id case_id = state.current_case_id;
        std::clock_t started = state.current_case_started;
        for (frk_run_record const* run = state.innermost_run; run != nullptr; run = run->enclosing) {
            frk_finish_in_progress(state, case_id, started, run->root, run != state.innermost_run);
            if (run->frames)
                frk_notify([](test_observer& o) { o.test_finish(); });
            case_id = run->enclosing_case;
            started = run->enclosing_case_started;
        }
        int const code = ut_detail::finish_program();
        frk_flush_standard_streams();
        std::_Exit(code);
    } catch (std::logic_error const& ex) {
        ut_detail::internal_error(ex.what());
    } catch (...) {
        ut_detail::internal_error("unknown reason");
    }
    frk_flush_standard_streams();
    std::_Exit(ut_detail::internal_error_code);
}

// Marks a run as in progress for the scope's lifetime, so that an exception leaving a run does not
// leave the framework believing a run is still going on.
class frk_run_scope {
public:
    explicit frk_run_scope(bool& run_in_progress) : flag_(run_in_progress), enclosing_(run_in_progress) {
        flag_ = true;
    }
    frk_run_scope(frk_run_scope const&) = delete;
    frk_run_scope& operator=(frk_run_scope const&) = delete;
    ~frk_run_scope() { flag_ = enclosing_; }

    bool enclosing() const { return enclosing_; }

private:
    bool& flag_;
    bool const enclosing_;
};

} // namespace

framework_impl::~framework_impl() {
    s_frk_alive = false;
    unit_table.for_each([](test_unit& tu) {
        if (tu.unit_type == unit_type_suite)
            delete static_cast<test_suite*>(&tu);
        else if (!ut_detail::destroy_made_case(static_cast<test_case&>(tu)))
            delete static_cast<test_case*>(&tu);
    });
    ut_detail::release_made_cases();
}

void framework_impl::visit(test_case const& tc) {
    if (tc.is_disabled() || !tc.check_dependencies()) {
        case_end_carried = false;
        frk_notify([&](test_observer& o) { o.test_unit_skipped(tc); });
        return;
    }
    if (run_case(tc))
        throw test_aborted();
}

bool framework_impl::run_case(test_case const& tc) {
    frk_notify([&](test_observer& o) { o.test_unit_start(tc); });

    bool stops = false;
    {
        std::clock_t const start = case_start_clock();
        frk_current_case_scope const running(*this, tc.identifier, start);

        run_status const status = unit_test_monitor.execute_and_translate(tc);
        if (ut_detail::skip_request const* const skip = ut_detail::requested_skip()) {
            frk_notify(
                [&](test_observer& o) { o.test_case_skipped(tc, skip->reason, skip->file, skip->line); });
            ut_detail::forget_skip();
        }

        std::clock_t const stop = std::clock();
        last_case_end = stop;
        last_case_end_wall = frk_monotonic_now();
        case_end_carried = true;
        unsigned long const elapsed =
            static_cast<unsigned long>(static_cast<double>(stop - start) / CLOCKS_PER_SEC * 1000000.0);
        // A fatal error stops the run, and so does the failure that --abort_after stops at.
        stops = status <= run_fatal_error || run_control::failure_limit_reached();
        if (stops)
            frk_notify([](test_observer& o) { o.test_aborted(); });
        frk_notify([&](test_observer& o) { o.test_unit_finish(tc, elapsed); });
    }
    return stops;
}

// The running thread's processor time between two cases is at most the time that passed between
// them, which the monotonic clock gives without a system call; where that is short, the previous
// case's end plus the time since stands for a reading. It is off by at most frk_carry_limit per
// thread: late when the thread was taken off the processor meanwhile, early by what other threads
// ran meanwhile (the processor clock counts every thread of the process). A nested run inside the
// body finds nothing carried: the enclosing body's time is not its case's.
std::clock_t framework_impl::case_start_clock() {
    bool const carried = case_end_carried;
    case_end_carried = false;
    if (carried) {
        long long const gap = frk_monotonic_now() - last_case_end_wall;
        if (gap >= 0 && gap < frk_carry_limit)
            return last_case_end + static_cast<std::clock_t>(gap / frk_ns_per_clock_tick);
    }
    return std::clock();
}

bool framework_impl::test_suite_start(test_suite const& ts) {
    case_end_carried = false;
    if (ts.is_disabled() || !ts.check_dependencies()) {
        frk_notify([&](test_observer& o) { o.test_unit_skipped(ts); });
        return false;
    }
    frk_notify([&](test_observer& o) { o.test_unit_start(ts); });
    set_up_shared_fixtures(ts);
    return true;
}

void framework_impl::test_suite_finish(test_suite const& ts) {
    case_end_carried = false;
    tear_down_shared_fixtures(ts);
    frk_notify([&](test_observer& o) { o.test_unit_finish(ts, 0); });
}

// A fixture whose set-up failed is not there to destroy; the suite's cases run all the same.
void framework_impl::set_up_shared_fixtures(test_suite const& ts) {
    std::vector<ut_detail::shared_fixture>* const fixtures = ut_detail::shared_fixtures_of(ts.identifier);
    if (!fixtures)
        return;
    frk_current_case_scope const in_suite(*this, ts.identifier, std::clock());
    for (ut_detail::shared_fixture& fixture : *fixtures) {
        std::string const what = std::string("set-up of the shared fixture \"") + fixture.type_name + '"';
        unit_test_monitor.execute_step(callback0<int>([&fixture] {
                                           fixture.made = fixture.make();
                                           return 0;
                                       }),
                                       what);
    }
}

void framework_impl::tear_down_shared_fixtures(test_suite const& ts) {
    std::vector<ut_detail::shared_fixture>* const fixtures = ut_detail::shared_fixtures_of(ts.identifier);
    if (!fixtures)
        return;
    frk_current_case_scope const in_suite(*this, ts.identifier, std::clock());
    for (auto fixture = fixtures->rbegin(); fixture != fixtures->rend(); ++fixture) {
        if (!fixture->made)
            continue;
        void* const made = fixture->made;
        fixture->made = nullptr;
        std::string const what = std::string("tear-down of the shared fixture \"") + fixture->type_name + '"';
        unit_test_monitor.execute_step(callback0<int>([&fixture, made] {
                                           fixture->destroy(made);
                                           return 0;
                                       }),
                                       what);
    }
}

// Under the checks lock: a check on another thread reads the current case under it.
void framework_impl::set_current_case(unit_id id, std::clock_t started) {
    ut_detail::checks_locked const locked;
    current_case_id = id;
    current_case_started = started;
    frk_runs_case = id != invalid_unit_id;
    ut_detail::invalidate_fast_pass();
}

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
    framework_impl& state = s_frk_impl();
    if (tc->identifier != invalid_unit_id)
        throw std::logic_error("Test case already registered");
    if (state.next_case_id == frk_last_case_id_bound)
        throw std::logic_error("Too many test cases");
    state.unit_table.add(state.next_case_id, tc);
    tc->identifier = state.next_case_id++;
}

void register_test_unit(test_suite* ts) {
    framework_impl& state = s_frk_impl();
    if (ts->identifier != invalid_unit_id)
        throw std::logic_error("Test suite already registered");
    if (state.next_suite_id == frk_suite_id_bound)
        throw std::logic_error("Too many test suites");
    state.unit_table.add(state.next_suite_id, ts);
    ts->identifier = state.next_suite_id++;
}

namespace {

test_unit& get_mutable(unit_id id, test_unit_type t) {
    framework_impl& state = s_frk_impl();
    test_unit* const found = state.unit_table.find(id);
    // An identifier that was never registered is reported like a unit of the wrong kind.
    if (found == nullptr || (found->unit_type & t) == 0)
        throw std::logic_error("Invalid test unit type");
    return *found;
}

} // namespace

void deregister_test_unit(test_unit* tu) {
    if (!s_frk_alive || tu->identifier == invalid_unit_id)
        return;
    framework_impl& state = s_frk_impl();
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

test_unit const& get(unit_id id, test_unit_type t) { return get_mutable(id, t); }

template <>
test_unit const& get<test_unit>(unit_id id) {
    return get(id, unit_type_any);
}

template <>
test_case const& get<test_case>(unit_id id) {
    return static_cast<test_case const&>(get(id, unit_type_case));
}

template <>
test_suite const& get<test_suite>(unit_id id) {
    return static_cast<test_suite const&>(get(id, unit_type_suite));
}

test_unit& get_mutable(unit_id id) { return get_mutable(id, unit_type_any); }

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
    framework_impl& state = s_frk_impl();
    if (id == invalid_unit_id)
        id = state.master_suite_id;
    if (id == invalid_unit_id)
        throw std::logic_error("Test unit is initialized");

    // Before anything is announced: a tree whose prerequisites cannot be met runs nothing.
    ut_detail::prepare_run_order(id, id == state.master_suite_id);

    test_case_counter counter;
    traverse_test_tree(id, counter);

    frk_run_scope const in_progress(state.run_in_progress);
    bool const frames_run = !join_current_run || !in_progress.enclosing();
    frk_innermost_run const innermost(state, id, frames_run);
    // The cases' guarded calls find the signal handling in place, and a signal that asks the process to
    // end finishes the run first; so does a case that cannot be interrupted, from the watchdog.
    orvel::detail::watchdog::set_finisher(&frk_finish_stuck_run);
    signal_scope const signals(runtime_config::catch_sys_errors(), true);

    if (frames_run)
        frk_notify([&](test_observer& o) { o.test_start(counter.case_count); });

    frk_seed_shuffle();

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
        frk_notify([](test_observer& o) { o.test_finish(); });
}

void run(test_unit const* tu, bool join_current_run) { run(tu->identifier, join_current_run); }

void assertion_result(bool passed) {
    frk_notify([=](test_observer& o) { o.assertion_result(passed); });
}

void exception_caught(execution_exception const& ex) {
    frk_notify([&](test_observer& o) { o.exception_caught(ex); });
}

// A failed critical check may come from another thread than the case's.
void test_unit_aborted() {
    ut_detail::checks_locked const locked;
    test_unit const& tu = current_test_unit();
    frk_notify([&](test_observer& o) { o.test_unit_aborted(tu); });
}

} // namespace framework

namespace ut_detail {

// Invalid as well once the state is gone: a check in a global destructor may come after it.
unit_id current_case_id() { return s_frk_alive ? s_frk_impl().current_case_id : invalid_unit_id; }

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

unsigned int shuffle_seed() { return s_frk_shuffle_seed; }

bool on_case_thread() { return frk_runs_case; }

bool run_case_here(test_case const& tc) { return s_frk_impl().run_case(tc); }

void make_current_case(unit_id id) { s_frk_impl().set_current_case(id, std::clock()); }

std::list<test_observer*> const& registered_observers() { return s_frk_impl().observer_list; }

} // namespace ut_detail

} // namespace unit_test
} // namespace orvel

#endif
