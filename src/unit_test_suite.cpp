#include <orvel/test/impl/unit_test_suite.ipp>
