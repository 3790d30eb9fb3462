// The second case hangs; the golden driver sends the process a signal as soon as the case has said
// so by creating the file "hanging" in the scratch directory. The run must finish its documents and
// name the case before the process ends by that signal. With the argument "own_handler" the program
// handles SIGTERM itself, set before the run: that handler is kept and runs.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void passes() { ORVEL_CHECK(1 + 1 == 2); }

void hangs() {
    char const* const scratch = std::getenv("ORVEL_GOLDEN_TMP");
    std::ofstream(std::string(scratch ? scratch : ".") + "/hanging") << "hanging\n";
    for (int i = 0; i < 60; ++i)
        sleep(1);
}

void never_runs() {}

void own_termination_handler(int) {
    char const text[] = "the program's own SIGTERM handler ran\n";
    ssize_t const written = write(1, text, sizeof text - 1);
    _exit(written > 0 ? 3 : 4);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    if (argc > 1 && std::strcmp(argv[1], "own_handler") == 0)
        std::signal(SIGTERM, own_termination_handler);
    test_suite* const master = new test_suite("Killed");
    test_suite* const inner = new test_suite("inner");
    inner->add(new test_case("passes", passes));
    inner->add(new test_case("hangs", hangs));
    inner->add(new test_case("never_runs", never_runs));
    master->add(inner);
    return master;
}
