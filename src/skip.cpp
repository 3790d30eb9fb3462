#include <orvel/test/impl/skip.ipp>
