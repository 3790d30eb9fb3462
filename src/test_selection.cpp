#include <orvel/test/impl/test_selection.ipp>
