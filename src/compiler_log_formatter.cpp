#include <orvel/test/impl/output/compiler_log_formatter.ipp>
