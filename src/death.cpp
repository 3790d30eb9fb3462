#include <orvel/test/impl/death.ipp>
