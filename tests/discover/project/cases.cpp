// Twelve test cases in nested suites: one fails, one is disabled, one has a time limit and a label.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdlib>

namespace {

void passes() { ORVEL_CHECK(true); }
void fails() { ORVEL_CHECK_EQUAL(1 + 1, 3); }
// Passes when the variable is set in the environment of the test process, even to an empty text:
// its value is not looked at.
void reads_environment() { ORVEL_CHECK(std::getenv("ORVEL_TEST_REPORT_LEVEL") != nullptr); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Discovered");
    test_suite* const words = new test_suite("words");
    // The five cases share one passing body, so only the name tells them apart.
    for (char const* name : {"split", "join", "trim", "upper", "lower"})
        words->add(new test_case(name, passes));
    test_suite* const edge = new test_suite("edge cases");
    edge->add(new test_case("empty", passes));
    edge->add(new test_case("very long", fails));
    words->add(edge);
    master->add(words);

    test_suite* const io = new test_suite("io");
    test_case* const slow = new test_case("slow read", passes);
    slow->labels.push_back("slow");
    // The second argument is the number of expected failures, here none; the third is the time
    // limit.
    io->add(slow, 0, 20);
    io->add(new test_case("write, then read", passes));
    test_case* const broken = new test_case("broken", fails);
    // The body would fail, so running this case in spite of the flag shows up as a second failing
    // case.
    broken->disabled = true;
    io->add(broken);
    master->add(io);

    master->add(new test_case("environment", reads_environment));
    master->add(new test_case("last", passes));
    return master;
}
