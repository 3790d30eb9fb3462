// test_main ends by throwing std::runtime_error; with the argument "checkpoint" it first sets a
// checkpoint, which the exception report then names.
#include <orvel/test.hpp>

#include <cstring>
#include <stdexcept>

int test_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "checkpoint") == 0)
        ORVEL_CHECKPOINT("about to read the configuration");
    throw std::runtime_error("configuration file is missing");
}
