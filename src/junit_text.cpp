#include <orvel/test/impl/junit_text.ipp>
