#include <orvel/test/impl/results_collector.ipp>
