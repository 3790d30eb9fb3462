#include <orvel/test/impl/framework.ipp>
