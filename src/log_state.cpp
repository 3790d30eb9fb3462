#include <orvel/test/impl/log_state.ipp>
