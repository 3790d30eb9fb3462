// Must not compile: a fixture is made before each case, so it needs a default constructor.
#include <orvel/test.hpp>

struct needs_a_port {
    explicit needs_a_port(int port_number) : port(port_number) {}
    int port;
};

ORVEL_TEST_CASE_FIXTURE(connects, needs_a_port) { ORVEL_CHECK(port > 0); }
