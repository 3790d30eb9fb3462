#include <orvel/test/impl/check_forms.ipp>
