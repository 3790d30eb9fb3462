#include <orvel/test/impl/stuck_run.ipp>
