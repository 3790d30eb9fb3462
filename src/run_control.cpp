#include <orvel/test/impl/run_control.ipp>
