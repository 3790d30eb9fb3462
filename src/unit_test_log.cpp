#include <orvel/test/impl/unit_test_log.ipp>
