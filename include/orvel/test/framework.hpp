#ifndef ORVEL_TEST_FRAMEWORK_HPP
#define ORVEL_TEST_FRAMEWORK_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {

class execution_exception;

namespace unit_test {

class test_observer;

// Thrown after a fatal error in a test case; it stops the rest of the run.
struct test_aborted {};

namespace framework {

void init(int argc, char** argv);

void register_test_unit(test_case* tc);
void register_test_unit(test_suite* ts);

test_unit const& get(unit_id id, test_unit_type t);
template <typename T>
T const& get(unit_id id);
template <>
test_unit const& get<test_unit>(unit_id id);
template <>
test_case const& get<test_case>(unit_id id);
template <>
test_suite const& get<test_suite>(unit_id id);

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

// The passed-assertion counter of the running test case when the registered observers are exactly
// the library's own (the results collector once; the log and the progress monitor, which ignore
// assertion results): counting a passed assertion is then incrementing it. Null otherwise.
unsigned long* passed_assertion_counter();

// Forgets the cached counter; called whenever the record it points into may have moved.
void reset_passed_assertion_counter();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
