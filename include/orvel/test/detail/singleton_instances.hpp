#ifndef ORVEL_TEST_DETAIL_SINGLETON_INSTANCES_HPP
#define ORVEL_TEST_DETAIL_SINGLETON_INSTANCES_HPP

// The process-wide objects that <orvel/test.hpp> names (the log, the results collector and the
// progress bar) are made by the library's own compilation unit: declaring their instantiations
// here spares every test file the code of their constructors, destructors and vtables.

#include <orvel/test/singleton.hpp>

namespace orvel {
namespace unit_test {

class unit_test_log_t;
class results_collector_t;
class progress_monitor_t;

extern template class singleton<unit_test_log_t>;
extern template class singleton<results_collector_t>;
extern template class singleton<progress_monitor_t>;

} // namespace unit_test
} // namespace orvel

#endif
