#include <orvel/test/impl/results_reporter.ipp>
