#include <orvel/test/impl/parameter_values.ipp>
