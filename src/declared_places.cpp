#include <orvel/test/impl/declared_places.ipp>
