// Must not compile: every case of a fixture suite makes the fixture, which needs a default
// constructor.
#include <orvel/test.hpp>

struct needs_a_port {
    explicit needs_a_port(int port_number) : port(port_number) {}
    int port;
};

ORVEL_TEST_SUITE_FIXTURE(network, needs_a_port)
ORVEL_TEST_CASE(connects) { ORVEL_CHECK(port > 0); }
ORVEL_TEST_SUITE_END()
