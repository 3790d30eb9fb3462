#include <orvel/test/impl/output_test_stream.ipp>
