#include <orvel/test/impl/parallel_merge.ipp>
