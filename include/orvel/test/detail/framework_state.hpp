#ifndef ORVEL_TEST_DETAIL_FRAMEWORK_STATE_HPP
#define ORVEL_TEST_DETAIL_FRAMEWORK_STATE_HPP

// The framework's state, shared by the files that keep the registry of units and observers
// (framework), walk the tree (tree_walk) and finish a run in the place of a case that cannot be
// interrupted (stuck_run).

#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstddef>
#include <ctime>
#include <initializer_list>
#include <list>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace core {

constexpr unit_id first_case_id = 0x10000;
constexpr unit_id first_suite_id = 1;
constexpr unit_id last_case_id_bound = invalid_unit_id - 1;
constexpr unit_id suite_id_bound = 0xFF00;

// The registered units by identifier. Identifiers only grow, those of suites from first_suite_id
// and those of cases from first_case_id, so each kind is a vector indexed from its first
// identifier, and a unit that leaves the registry leaves an empty slot: finding a unit is an
// index, which walks over the tree do for every member.
class unit_table {
public:
    // `id` is the next identifier of its kind.
    void add(unit_id id, test_unit* tu) { slots(id).push_back(tu); }

    void reserve_cases(std::size_t count) { cases_.reserve(cases_.size() + count); }

    // Null for an identifier that is not registered.
    test_unit* find(unit_id id) const {
        bool const is_case = is_test_case_id(id);
        std::vector<test_unit*> const& units = is_case ? cases_ : suites_;
        unit_id const first = is_case ? first_case_id : first_suite_id;
        return id >= first && id - first < units.size() ? units[id - first] : nullptr;
    }

    void erase(unit_id id) {
        if (find(id) != nullptr)
            slots(id)[id - (is_test_case_id(id) ? first_case_id : first_suite_id)] = nullptr;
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
struct run_record {
    unit_id root;
    bool frames;
    unit_id enclosing_case;
    std::clock_t enclosing_case_started;
    run_record const* enclosing;
};

// The framework state: the registry of every test unit, the observers, and the visitor that
// runs the tree.
class framework_impl : public test_tree_visitor {
public:
    framework_impl();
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
    run_record const* innermost_run = nullptr;
    core::unit_table unit_table;
    unit_id next_case_id = first_case_id;
    unit_id next_suite_id = first_suite_id;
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

// The one framework state, made on first use.
framework_impl& state();

template <typename Event>
void notify(Event event) {
    for (test_observer* observer : state().observer_list)
        event(*observer);
}

// The processor time since `start`, in microseconds.
unsigned long elapsed_since(std::clock_t start);

// Makes id the current test case for the scope's lifetime; the enclosing case is current again
// afterwards, also when an observer's exception leaves the scope.
class current_case_scope {
public:
    current_case_scope(framework_impl& s, unit_id id, std::clock_t started)
        : state_(s), enclosing_(s.current_case_id), enclosing_started_(s.current_case_started) {
        state_.set_current_case(id, started);
    }
    current_case_scope(current_case_scope const&) = delete;
    current_case_scope& operator=(current_case_scope const&) = delete;
    ~current_case_scope() { state_.set_current_case(enclosing_, enclosing_started_); }

private:
    framework_impl& state_;
    unit_id const enclosing_;
    std::clock_t const enclosing_started_;
};

// Makes a run the innermost one in progress for the scope's lifetime.
class innermost_run_scope {
public:
    // Both under the checks lock: the watchdog reads the innermost run under it.
    innermost_run_scope(framework_impl& s, unit_id root, bool frames);
    innermost_run_scope(innermost_run_scope const&) = delete;
    innermost_run_scope& operator=(innermost_run_scope const&) = delete;
    ~innermost_run_scope();

private:
    framework_impl& state_;
    run_record const record_;
};

// Called on a thread of the watchdog's when the running case's body cannot be interrupted: ends
// the case with `error`, finishes every unit and run in progress and ends the program as main
// ends it.
[[noreturn]] void finish_stuck_run(execution_exception const& error);

} // namespace core
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
