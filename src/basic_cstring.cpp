#include <orvel/test/impl/basic_cstring.ipp>
