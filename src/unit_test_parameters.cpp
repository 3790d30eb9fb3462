#include <orvel/test/impl/unit_test_parameters.ipp>
