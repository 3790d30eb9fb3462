// Must not compile: the data set of a data case must be something to walk through.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>

ORVEL_TEST_CASE_DATA(is_positive, sample, 42) { ORVEL_CHECK(sample > 0); }
