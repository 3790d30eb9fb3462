#include <orvel/test/impl/output/xml_report_formatter.ipp>
