// The second case cannot be interrupted: it blocks every signal (or ignores SIGALRM) and then spins
// or sleeps. The argument names how it keeps busy:
//   spins, sleeps, ignores_alarm: with a time limit of one second, which must still end the run,
//          with the case named;
//   waits: without a time limit; it creates the file "stuck" in the scratch directory first, for
//          the golden driver to send a termination signal, which must still finish the documents;
//   thread_aborts: without a time limit; another thread calls abort(), which must still finish the
//          documents and end the process by SIGABRT;
//   holds_the_log: with a time limit of one second; its message's write to the log never returns,
//          so that the body holds the log: the process must still end, saying why the documents
//          are not finished;
//   runs_a_tree: without a time limit; runs a tree of its own whose second case spins with every
//          signal blocked, with a time limit of one second: the cases and suites of both runs that
//          are under way must be finished.
// The time-limited ones give up after ten seconds, so that a run nothing ends shows as a pass
// instead of a hang; the waiting one after a minute, longer than its golden cases allow.
#include <orvel/test.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include "unbuffered_output.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

bool given_up(clock_type::time_point start, int seconds) {
    return clock_type::now() - start > std::chrono::seconds(seconds);
}

void blocks_every_signal() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

void spin() {
    auto const start = clock_type::now();
    unsigned long volatile spins = 0;
    while (!given_up(start, 10))
        spins = spins + 1;
}

void nap(int seconds) {
    auto const start = clock_type::now();
    while (!given_up(start, seconds))
        usleep(100000);
}

void spins() {
    blocks_every_signal();
    spin();
}

void sleeps() {
    blocks_every_signal();
    nap(10);
}

void ignores_alarm() {
    signal(SIGALRM, SIG_IGN);
    spin();
}

void waits() {
    blocks_every_signal();
    char const* const scratch = std::getenv("ORVEL_GOLDEN_TMP");
    std::ofstream(std::string(scratch ? scratch : ".") + "/stuck") << "stuck\n";
    nap(60);
}

void thread_aborts() {
    rlimit const no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    blocks_every_signal();
    std::thread([] { std::abort(); }).join();
}

// The log's stream: writes to the standard output until it is told to hang, then never returns.
class hanging_output : public unbuffered_output {
public:
    bool hangs = false;

protected:
    void put(char const* s, std::streamsize n) override {
        if (hangs)
            nap(60);
        ssize_t const written = write(1, s, static_cast<std::size_t>(n));
        static_cast<void>(written);
    }
};

hanging_output s_log_output;

void holds_the_log() {
    blocks_every_signal();
    s_log_output.hangs = true;
    ORVEL_MESSAGE("never written");
}

void passes() { ORVEL_CHECK(1 + 1 == 2); }

void runs_a_tree() {
    using namespace orvel::unit_test;
    test_suite* const nested = new test_suite("nested");
    nested->add(new test_case("passes", passes));
    nested->add(new test_case("spins", spins), 0, 1);
    framework::run(nested);
}

void never_runs() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    struct body {
        char const* name;
        void (*run)();
    };
    body const bodies[] = {{"spins", spins}, {"sleeps", sleeps}, {"ignores_alarm", ignores_alarm}, {"waits", waits},
                          {"thread_aborts", thread_aborts}, {"holds_the_log", holds_the_log},
                          {"runs_a_tree", runs_a_tree}};
    body chosen = bodies[0];
    for (body const& b : bodies)
        if (argc > 1 && std::strcmp(argv[1], b.name) == 0)
            chosen = b;
    if (chosen.run == holds_the_log) {
        static std::ostream log(&s_log_output);
        unit_test_log.set_stream(log);
    }
    test_suite* const master = new test_suite("Uninterruptible");
    test_suite* const inner = new test_suite("inner");
    inner->add(new test_case("passes", passes));
    inner->add(new test_case(chosen.name, chosen.run), 0, chosen.run == waits || chosen.run == thread_aborts || chosen.run == runs_a_tree ? 0 : 1);
    inner->add(new test_case("never_runs", never_runs));
    master->add(inner);
    master->add(new test_case("after", passes));
    return master;
}
