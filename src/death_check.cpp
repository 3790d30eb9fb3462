#include <orvel/test/impl/death_check.ipp>
