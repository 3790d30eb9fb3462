// Checks from eight threads besides the test case's own; the first argument picks the workload.
// "counts": 100,000 checks per thread, one in a thousand failing and one in a thousand a failed
// warning; "require": a failed ORVEL_REQUIRE on a worker thread, which ends that thread's work.
#include <orvel/test.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <cstring>
#include <thread>
#include <vector>

namespace {

void worker_checks(int worker) {
    for (int i = 0; i < 100000; ++i) {
        long const tag = worker * 1000000L + i;
        if (i % 1000 == 7)
            ORVEL_CHECK_EQUAL(tag, -1L);
        else if (i % 1000 == 500)
            ORVEL_WARN(tag < 0);
        else if (i % 3 == 0)
            ORVEL_CHECK(tag >= 0);
        else if (i % 3 == 1)
            ORVEL_REQUIRE(tag >= 0);
        else
            ORVEL_WARN_EQUAL(tag, tag);
    }
}

void counts() {
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back(worker_checks, w);
    for (int i = 0; i < 100000; ++i)
        ORVEL_CHECK(i >= 0);
    for (std::thread& worker : workers)
        worker.join();
}

void require_on_worker() {
    std::thread worker([] {
        try {
            ORVEL_REQUIRE(1 + 1 == 3);
            ORVEL_CHECK_MESSAGE(false, "not reached");
        } catch (orvel::execution_aborted const&) {
            ORVEL_MESSAGE("the worker's work ended");
        }
    });
    worker.join();
    ORVEL_CHECK_MESSAGE(true, "the case's own thread goes on");
}

} // namespace

int test_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "require") == 0)
        require_on_worker();
    else
        counts();
    return 0;
}
