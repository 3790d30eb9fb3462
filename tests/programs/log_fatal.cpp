// A fatal system error after a checkpoint stops the run: the log reports it with the checkpoint
// and writes "Test is aborted"; the case after it never starts.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <csignal>

namespace {

void passes() {}

void crashes() {
    // The jump out of the signal handler runs no destructors: the stream is gone before the signal.
    {
        orvel::wrap_stringstream description;
        description << "before the crash";
        orvel::test_tools::tt_detail::check_impl(true, description, "log_fatal.cpp", 12,
                                                 orvel::test_tools::tt_detail::tl_check,
                                                 orvel::test_tools::tt_detail::ct_checkpoint, 0);
    }
    std::raise(SIGSEGV);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Fatal log");
    master->add(new test_case("passes", passes));
    master->add(new test_case("crashes", crashes));
    master->add(new test_case("not started", passes));
    return master;
}
