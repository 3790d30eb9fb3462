#include <orvel/test/impl/execution_monitor.ipp>
