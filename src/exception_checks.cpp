#include <orvel/test/impl/exception_checks.ipp>
