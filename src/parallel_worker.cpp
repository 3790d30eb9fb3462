#include <orvel/test/impl/parallel_worker.ipp>
