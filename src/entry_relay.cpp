#include <orvel/test/impl/entry_relay.ipp>
