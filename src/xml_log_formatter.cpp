#include <orvel/test/impl/output/xml_log_formatter.ipp>
