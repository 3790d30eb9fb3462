#include <orvel/test/impl/deadlines.ipp>
