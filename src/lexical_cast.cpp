#include <orvel/test/impl/lexical_cast.ipp>
