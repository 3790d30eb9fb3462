#include <orvel/test/impl/unit_test_monitor.ipp>
