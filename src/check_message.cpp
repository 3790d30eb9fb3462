#include <orvel/test/impl/check_message.ipp>
