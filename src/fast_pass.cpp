#include <orvel/test/impl/fast_pass.ipp>
