#include <orvel/test/impl/xml_escape.ipp>
