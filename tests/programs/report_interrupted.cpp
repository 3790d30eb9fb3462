// A termination signal arrives while the final report is being written. The report goes to a stream
// that writes it to the standard error in chunks. With the argument "once" the stream creates the
// file "reporting" in the scratch directory before its first chunk and then waits for the golden
// driver's signal: the report must still be completed before the process ends by the signal. With "twice" the program raises SIGTERM itself before the first chunk
// and again before the fourth: the second one ends the process at once, after three chunks.
#include <orvel/test.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "unbuffered_output.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include <unistd.h>

namespace {

class interrupted_output : public unbuffered_output {
public:
    explicit interrupted_output(bool raises_twice) : raises_twice_(raises_twice) {}

protected:
    // Writes in chunks of 512 bytes, so that a signal can land between two of them.
    void put(char const* s, std::streamsize n) override {
        if (chunks_ == 0 && !raises_twice_)
            wait_for_the_signal();
        while (n > 0) {
            ++chunks_;
            if (raises_twice_ && (chunks_ == 1 || chunks_ == 4))
                std::raise(SIGTERM);
            ssize_t const written = write(2, s, static_cast<std::size_t>(n < 512 ? n : 512));
            if (written <= 0)
                return;
            s += written;
            n -= written;
        }
    }

private:
    // Until the signal has been received, for at most twenty seconds.
    static void wait_for_the_signal() {
        char const* const scratch = std::getenv("ORVEL_GOLDEN_TMP");
        std::ofstream(std::string(scratch ? scratch : ".") + "/reporting") << "reporting\n";
        auto const start = std::chrono::steady_clock::now();
        while (orvel::ending_signal() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            usleep(10000);
    }

    bool const raises_twice_;
    int chunks_ = 0;
};

void passes() { ORVEL_CHECK(2 * 2 == 4); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    static interrupted_output output(argc > 1 && std::strcmp(argv[1], "twice") == 0);
    static std::ostream report(&output);
    results_reporter::set_stream(report);
    test_suite* const master = new test_suite("Report");
    for (int i = 0; i < 40; ++i)
        master->add(new test_case("case_" + std::to_string(i), passes));
    return master;
}
