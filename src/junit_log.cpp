#include <orvel/test/impl/junit_log.ipp>
