#ifndef ORVEL_TEST_DETAIL_SHARED_FIXTURES_HPP
#define ORVEL_TEST_DETAIL_SHARED_FIXTURES_HPP

#include <orvel/test/unit_test_suite_fwd.hpp>

#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// A fixture made once for a suite (ORVEL_TEST_PROGRAM_FIXTURE, ORVEL_TEST_SUITE_SHARED_FIXTURE):
// how to make and destroy it, and the object while it exists.
struct shared_fixture {
    char const* type_name;
    void* (*make)();
    void (*destroy)(void*);
    void* made;
};

// The shared fixtures of the suite id, in written order; null when it has none.
std::vector<shared_fixture>* shared_fixtures_of(unit_id id);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
