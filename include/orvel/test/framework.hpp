#ifndef ORVEL_TEST_FRAMEWORK_HPP
#define ORVEL_TEST_FRAMEWORK_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {

class execution_exception;

namespace unit_test {

class test_observer;

// Thrown after a fatal error in a test case; it stops the rest of the run.
struct test_aborted {};

// Thrown when a test tree or a request cannot be run as it stands. Declared only, so that this
// header needs no <stdexcept>; a program that catches it includes its header.
class setup_error; // complete type: #include <orvel/test/setup_error.hpp>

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
// The running test case, or the suite whose shared fixture is being made or destroyed.
test_unit const& current_test_unit();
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

// The identifier of the test case whose body is running; invalid_unit_id outside test case bodies.
unit_id current_case_id();

// The end of a program's run, after the tree has run: the report, then the end by the signal that
// asked the process to end, if one did; otherwise the exit code.
int finish_program();

// The exit code after an internal error of the framework, and the message that says so.
constexpr int internal_error_code = 200;
int internal_error(char const* reason);

// Makes room for count more test cases in the registry of units, when that many are about to be
// registered.
void reserve_case_slots(unsigned long count);

// The seed that shuffled the order of the last run that was shuffled; 0 when none was.
unsigned int shuffle_seed();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
