#include <orvel/test/impl/parallel_messages.ipp>
