#ifndef ORVEL_TEST_IMPL_SINGLETON_INSTANCES_IPP
#define ORVEL_TEST_IMPL_SINGLETON_INSTANCES_IPP

#include <orvel/test/detail/singleton_instances.hpp>
#include <orvel/test/progress_monitor.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_log.hpp>

namespace orvel {
namespace unit_test {

template class singleton<unit_test_log_t>;
template class singleton<results_collector_t>;
template class singleton<progress_monitor_t>;

} // namespace unit_test
} // namespace orvel

#endif
