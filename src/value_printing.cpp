#include <orvel/test/impl/value_printing.ipp>
