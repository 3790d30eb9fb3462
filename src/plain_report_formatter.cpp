#include <orvel/test/impl/output/plain_report_formatter.ipp>
