// Self-registered cases with fixtures: members the body changes, set-up and tear-down around each
// case, checks in the fixture counted for the case, an exception in set-up, tear-down after a
// failed requirement, and a suite whose every case has the fixture.
#include <orvel/test.hpp>

#include <stdexcept>

struct counter_fixture {
    counter_fixture() : value(10) { ORVEL_MESSAGE("set-up: value " << value); }
    ~counter_fixture() { ORVEL_MESSAGE("tear-down: value " << value); }
    int value;
};

ORVEL_TEST_CASE_FIXTURE(body_changes_members, counter_fixture) {
    ORVEL_MESSAGE("body: value " << value);
    value += 5;
    ORVEL_CHECK_EQUAL(value, 15);
}

struct checking_teardown {
    ~checking_teardown() { ORVEL_CHECK_MESSAGE(released, "the resource was not released"); }
    bool released = false;
};

ORVEL_TEST_CASE_FIXTURE(failing_check_in_tear_down, checking_teardown) { ORVEL_CHECK(!released); }

struct failing_setup {
    failing_setup() { throw std::runtime_error("no database"); }
};

ORVEL_TEST_CASE_FIXTURE(exception_in_set_up, failing_setup) { ORVEL_MESSAGE("the body never runs"); }

ORVEL_TEST_CASE_FIXTURE(tear_down_after_require, counter_fixture) {
    ORVEL_REQUIRE(value == 0);
    ORVEL_MESSAGE("not reached");
}

ORVEL_TEST_SUITE_FIXTURE(with_counter, counter_fixture)
ORVEL_TEST_CASE(first) { ORVEL_CHECK_EQUAL(++value, 11); }
ORVEL_TEST_CASE(second_sees_a_fresh_fixture) { ORVEL_CHECK_EQUAL(value, 10); }
ORVEL_TEST_SUITE_END()
