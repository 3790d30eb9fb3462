#include <orvel/test/impl/watchdog.ipp>
