#include <orvel/test/impl/unit_test_main.ipp>
