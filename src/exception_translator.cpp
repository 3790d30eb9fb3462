#include <orvel/test/impl/exception_translator.ipp>
