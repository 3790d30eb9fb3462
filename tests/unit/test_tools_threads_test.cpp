// Checks failing on several threads at once. Kept apart from the tests that replace operator new,
// so that it also builds under ThreadSanitizer.

#include "test_tools_support.hpp"

#include <orvel/test/test_tools.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tools_test;
using failure_fixture = tools_fixture;

TEST_F(failure_fixture, checks_failing_on_several_threads_at_once_compose_their_texts_apart) {
    framework::reset_observers();
    // Four threads make 2000 rounds of two failing checks, 16000 failures in all. The threshold
    // keeps them out of the log, so the run is about composing the texts at the same time.
    unit_test_log.set_threshold_level(level_nothing);
    run_case([&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([t] {
                // Each thread has its own letter, 40 times over, so text that strayed between
                // threads would differ from its own.
                std::string const mine(40, static_cast<char>('a' + t));
                for (int i = 0; i < 2000; ++i) {
                    ORVEL_CHECK_EQUAL(mine, "other");
                    ORVEL_CHECK_MESSAGE(false, "thread " << t << ' ' << mine);
                }
            });
        // The threads must end before the case does, since their checks belong to it.
        for (std::thread& w : workers)
            w.join();
    });
    unit_test_log.set_threshold_level(level_success);
    // A second case with the log open again shows that no leftover text precedes the new entries.
    run_case([] {
        ORVEL_CHECK_EQUAL(std::string(30, 'z'), "y");
        ORVEL_CHECK_MESSAGE(false, "after " << 1);
    });
    EXPECT_EQ(entry_texts(), "check |std::string(30, 'z')| == |\"y\"| failed| [|" + std::string(30, 'z') +
                                 "| != |y|]\nafter 1\n")
        << "the streams the threads used are whole and fresh";
}

} // namespace
