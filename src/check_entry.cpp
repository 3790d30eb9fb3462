#include <orvel/test/impl/check_entry.ipp>
