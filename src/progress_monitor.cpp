#include <orvel/test/impl/progress_monitor.ipp>
