#include <orvel/test/impl/registration.ipp>
