#include <orvel/test/impl/singleton_instances.ipp>
