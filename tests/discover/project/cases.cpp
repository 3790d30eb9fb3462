// Nineteen test cases in nested suites: one fails, one is disabled, one has a time limit and a label;
// a suite whose name needs escaping in a path; a disabled suite beside an enabled one, each with a
// label; and cases whose prerequisites, in other suites, pass or fail.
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
    for (char const* name : {"split", "join", "trim", "upper", "lower"})
        words->add(new test_case(name, passes));
    test_suite* const edge = new test_suite("edge cases");
    edge->add(new test_case("empty", passes));
    test_case* const very_long = new test_case("very long", fails);
    edge->add(very_long);
    words->add(edge);
    master->add(words);

    test_suite* const io = new test_suite("io");
    io->labels.push_back("io");
    test_case* const slow = new test_case("slow read", passes);
    slow->labels.push_back("slow");
    io->add(slow, 0, 20);
    io->add(new test_case("write, then read", passes));
    test_case* const broken = new test_case("broken", fails);
    broken->disabled = true;
    io->add(broken);
    master->add(io);

    master->add(new test_case("environment", reads_environment));
    master->add(new test_case("last", passes));

    test_suite* const odd = new test_suite("a,b");
    odd->add(new test_case("c", passes));
    master->add(odd);

    test_suite* const parked = new test_suite("parked");
    parked->disabled = true;
    parked->labels.push_back("later");
    parked->add(new test_case("one", fails));
    parked->add(new test_case("two", fails));
    master->add(parked);
    test_suite* const kept = new test_suite("kept");
    kept->labels.push_back("now");
    kept->add(new test_case("three", passes));
    master->add(kept);

    // Each of these runs its prerequisite first when CTest runs it alone.
    test_suite* const setup = new test_suite("setup");
    test_case* const creates = new test_case("creates", passes);
    setup->add(creates);
    master->add(setup);
    test_case* const uses = new test_case("uses", passes);
    uses->depends_on(creates);
    master->add(uses);
    test_case* const after_failure = new test_case("after very long", passes);
    after_failure->depends_on(very_long);
    master->add(after_failure);
    return master;
}
