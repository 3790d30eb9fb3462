#include <orvel/test/impl/comparisons.ipp>
