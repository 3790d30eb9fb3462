#include <orvel/test/impl/tree_walk.ipp>
