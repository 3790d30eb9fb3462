#include <orvel/test/impl/case_records.ipp>
