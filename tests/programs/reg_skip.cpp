// Cases that skip themselves at run time: from the body, conditionally, from a fixture's
// constructor and from a helper; one that failed before skipping counts as failed.
#include <orvel/test.hpp>

#include <string>

namespace {

bool have_network() { return false; }

void need_file(char const* name) { ORVEL_SKIP(std::string("no file ") + name); }

struct database {
    database() { ORVEL_SKIP_IF(true, "no database <here>"); }
};

// Its tear-down runs after a skip in the body, and its check counts for the case.
struct connection {
    ~connection() { ORVEL_CHECK_MESSAGE(true, "tear-down runs"); }
};

} // namespace

ORVEL_TEST_CASE(runs) { ORVEL_CHECK(1 + 1 == 2); }

ORVEL_TEST_CASE(needs_network) {
    ORVEL_CHECK(true);
    ORVEL_SKIP_IF(!have_network(), "no network");
    ORVEL_ERROR("not reached");
}

ORVEL_TEST_CASE(skip_if_false) {
    ORVEL_SKIP_IF(have_network(), "never");
    ORVEL_CHECK(true);
}

ORVEL_TEST_CASE_FIXTURE(in_fixture, database) { ORVEL_ERROR("not reached"); }

ORVEL_TEST_CASE_FIXTURE(before_tear_down, connection) { ORVEL_SKIP("later"); }

ORVEL_TEST_SUITE(files)
ORVEL_TEST_CASE(from_helper, orvel::unit_test::expected_failures(2)) {
    need_file("data.txt");
    ORVEL_ERROR("not reached");
}
ORVEL_TEST_CASE(failed_first) {
    ORVEL_CHECK_EQUAL(1, 2);
    ORVEL_SKIP("too late");
}
ORVEL_TEST_SUITE_END()
