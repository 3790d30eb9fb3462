// Three long cases for a run in three workers that a signal ends: each notes its start in the
// scratch directory; the last to start creates the file "hanging" there, which tells the golden
// driver to send the signal. A case first in the tree passes before them.
#include <orvel/test.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
std::string scratch_file(std::string const& name) {
    char const* const scratch = std::getenv("ORVEL_GOLDEN_TMP");
    return std::string(scratch ? scratch : ".") + "/" + name;
}

bool exists(std::string const& path) { return ::access(path.c_str(), F_OK) == 0; }

void start_and_wait(char const* name) {
    std::ofstream(scratch_file(name)) << name << '\n';
    if (exists(scratch_file("started_a")) && exists(scratch_file("started_b")) &&
        exists(scratch_file("started_c")))
        std::ofstream(scratch_file("hanging.tmp")) << "hanging\n";
    if (exists(scratch_file("hanging.tmp")))
        std::rename(scratch_file("hanging.tmp").c_str(), scratch_file("hanging").c_str());
    for (int i = 0; i < 3000; ++i)
        ::usleep(10000);
}
} // namespace

ORVEL_TEST_CASE(quick) { ORVEL_CHECK(true); }

ORVEL_TEST_SUITE(long_cases)
ORVEL_TEST_CASE(a) { start_and_wait("started_a"); }
ORVEL_TEST_CASE(b) { start_and_wait("started_b"); }
ORVEL_TEST_CASE(c) { start_and_wait("started_c"); }
ORVEL_TEST_CASE(never_started) { ORVEL_CHECK(true); }
ORVEL_TEST_SUITE_END()
