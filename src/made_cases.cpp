#include <orvel/test/impl/made_cases.ipp>
