#include <orvel/test/impl/parameter_help.ipp>
