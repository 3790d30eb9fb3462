#ifndef ORVEL_TEST_DETAIL_REGISTERED_OBSERVERS_HPP
#define ORVEL_TEST_DETAIL_REGISTERED_OBSERVERS_HPP

#include <list>

namespace orvel {
namespace unit_test {

class test_observer;

namespace ut_detail {

// The registered observers, in registration order.
std::list<test_observer*> const& registered_observers();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
