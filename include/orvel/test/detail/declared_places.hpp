#ifndef ORVEL_TEST_DETAIL_DECLARED_PLACES_HPP
#define ORVEL_TEST_DETAIL_DECLARED_PLACES_HPP

// Where the registered units are declared that carry their place as a decoration: the suites, and
// the cases of a record of several cases. The plain cases keep theirs beside them (made_cases).

#include <orvel/test/detail/registration_records.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// Records that the unit id is declared at place (a decoration_place).
void declare_unit(unit_id id, decoration const& place);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
