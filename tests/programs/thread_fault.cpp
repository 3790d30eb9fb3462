// The second case starts a thread that crashes while the case waits for it: the crash cannot be
// recovered on the guarded thread, so the run is finished, naming the case, and the process ends by
// the thread's signal.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace {

void passes() { ORVEL_CHECK(2 * 2 == 4); }

void aborts_on_another_thread() {
    ORVEL_CHECK(true);
    std::thread([] { std::abort(); }).join();
}

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void writes_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

void writes_through_null_on_another_thread() { std::thread(writes_through_null).join(); }

void never_runs() {}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    // The process ends by the signal on purpose: no core file.
    rlimit const no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    bool const segv = argc > 1 && std::strcmp(argv[1], "segv") == 0;
    test_suite* const master = new test_suite("Threads");
    master->add(new test_case("passes", passes));
    if (segv)
        master->add(new test_case("writes_through_null_on_another_thread", writes_through_null_on_another_thread));
    else
        master->add(new test_case("aborts_on_another_thread", aborts_on_another_thread));
    master->add(new test_case("never_runs", never_runs));
    return master;
}
