#include <orvel/test/impl/test_listing.ipp>
