#include <orvel/test/impl/left_arguments.ipp>
