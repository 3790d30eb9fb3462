#include <orvel/test/impl/parallel_run.ipp>
