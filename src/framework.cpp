#include <orvel/test/impl/framework.ipp>
int  orvel_format_probe;
