// Fixtures made once: one for the whole program and one for a suite of five cases opened twice.
// FIXTURE_FAILS makes one step fail: "set-up throws", "set-up check" or "tear-down check" of the
// program fixture, or "suite set-up throws". The fixtures say what they do in messages of the log.
#include <orvel/test.hpp>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

bool fails(char const* step) {
    char const* const wanted = std::getenv("FIXTURE_FAILS");
    return wanted && std::strcmp(wanted, step) == 0;
}

int suite_fixtures_made = 0;
int cases_run = 0;

struct program_wide {
    program_wide() {
        ORVEL_MESSAGE("program fixture: set-up");
        if (fails("set-up throws"))
            throw std::runtime_error("no configuration");
        ORVEL_CHECK_MESSAGE(!fails("set-up check"), "the configuration is read");
    }
    ~program_wide() {
        ORVEL_MESSAGE("program fixture: tear-down after " << cases_run << " cases");
        ORVEL_CHECK_MESSAGE(!fails("tear-down check"), "everything is cleaned up");
    }
};

struct database {
    database() {
        ++suite_fixtures_made;
        ORVEL_MESSAGE("suite fixture: set-up");
        if (fails("suite set-up throws"))
            throw std::runtime_error("no database");
    }
    ~database() { ORVEL_MESSAGE("suite fixture: tear-down"); }
};

} // namespace

ORVEL_TEST_PROGRAM_FIXTURE(program_wide);

ORVEL_TEST_CASE(first) { ++cases_run; }

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_SUITE_SHARED_FIXTURE(database);
ORVEL_TEST_CASE(one) { ORVEL_CHECK_EQUAL(++cases_run, 2); }
ORVEL_TEST_CASE(two) { ORVEL_CHECK_EQUAL(suite_fixtures_made, 1); }
ORVEL_TEST_CASE(three) { ++cases_run; }
ORVEL_TEST_SUITE_END()

ORVEL_TEST_CASE(between) { ++cases_run; }

ORVEL_TEST_SUITE(storage)
ORVEL_TEST_CASE(four) { ++cases_run; }
ORVEL_TEST_CASE(five) { ORVEL_CHECK_EQUAL(suite_fixtures_made, 1); }
ORVEL_TEST_SUITE_END()
