#ifndef ORVEL_TEST_FRAMEWORK_HPP
#define ORVEL_TEST_FRAMEWORK_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

#include <stdexcept>

namespace orvel {

class execution_exception;

namespace unit_test {

class test_observer;

// Thrown after a fatal error in a test case; it stops the rest of the run.
struct test_aborted {};

// A test tree or a request that cannot be run as it stands (a prerequisite that can never run
// before its dependant, for example). It is thrown before any test runs; main writes its text to
// the standard error stream and exits with 200.
class setup_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace framework {

void init(int argc, char** argv);

void register_test_unit(test_case* tc);
void register_test_unit(test_suite* ts);
// Forgets a registered unit and takes it out of the suite it was added to; called when a unit is
// destroyed.
void deregister_test_unit(test_unit* tu);

test_unit const& get(unit_id id, test_unit_type t);
template <typename T>
T const& get(unit_id id);
template <>
test_unit const& get<test_unit>(unit_id id);
template <>
test_case const& get<test_case>(unit_id id);
template <>
test_suite const& get<test_suite>(unit_id id);

// The registered unit for the run's own set-up to change (a selection marks units with it).
test_unit& get_mutable(unit_id id);

test_case const& current_test_case();
test_suite const& master_test_suite();

void register_observer(test_observer& o);
void reset_observers();

void run(unit_id id = invalid_unit_id, bool join_current_run = true);
void run(test_unit const* tu, bool join_current_run = true);

void assertion_result(bool passed);
void exception_caught(execution_exception const& ex);
void test_unit_aborted();

} // namespace framework

namespace ut_detail {

// The cached result of passed_assertion_counter(), trusted while `valid` is set; resetting clears
// both, so a non-null counter is always a valid one. Plain data with a constant initialiser, so that
// a passing check reads it without a call and before any dynamic initialisation.
struct passed_counter_cache {
    unsigned long* counter;
    bool valid;
};
extern passed_counter_cache passed_counter;

// Computes passed_assertion_counter() afresh and caches it.
unsigned long* refresh_passed_assertion_counter();

// The passed-assertion counter of the running test case when the registered observers are exactly
// the library's own (the results collector once; the log and the progress monitor, which ignore
// assertion results): counting a passed assertion is then incrementing it. Null otherwise.
inline unsigned long* passed_assertion_counter() {
    return passed_counter.valid ? passed_counter.counter : refresh_passed_assertion_counter();
}

// Forgets the cached counter; called whenever the record it points into may have moved.
inline void reset_passed_assertion_counter() { passed_counter = {nullptr, false}; }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
