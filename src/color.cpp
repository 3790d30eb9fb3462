#include <orvel/test/impl/color.ipp>
