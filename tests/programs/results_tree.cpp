// A test tree of every kind of result: passed, failed, aborted and skipped cases, expected
// failures met and not reached, a nested suite and a skipped suite. The first argument left by
// the library names the tree: "mixed" (the default) or "passing".
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstring>
#include <stdexcept>

namespace {

// Reports a check whose outcome the caller has already decided: the expression is only text and is
// not evaluated. Callers pass __LINE__, so lines added above them change the reported numbers.
void check(bool holds, char const* expression, std::size_t line) {
    orvel::wrap_stringstream description;
    description << expression;
    orvel::test_tools::tt_detail::check_impl(holds, description, "results_tree.cpp", line,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

void passing() { check(1 + 1 == 2, "1 + 1 == 2", __LINE__); }
void failing() { check(1 + 1 == 3, "1 + 1 == 3", __LINE__); }
// A failed check at this level does not end the case, so both failures are counted.
void two_failures() {
    check(false, "first", __LINE__);
    check(false, "second", __LINE__);
}
void no_failure() {}
void aborting() { throw std::runtime_error("out of range"); }

orvel::unit_test::test_suite* passing_tree() {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Passing tree");
    master->add(new test_case("only", passing));
    return master;
}

orvel::unit_test::test_suite* mixed_tree() {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Mixed tree");
    // Kept in a variable because a case and a suite below name it as their prerequisite.
    test_case* const failed = new test_case("failing", failing);
    master->add(new test_case("passing", passing));
    master->add(failed);

    // The body would pass, so only the failed prerequisite keeps this case from running.
    test_case* const skipped = new test_case("skipped", passing);
    skipped->depends_on(failed);
    master->add(skipped);

    test_suite* const inner = new test_suite("inner");
    // The last argument is the number of expected failures: 2 are made here, while the next case
    // expects 1 and makes 0.
    inner->add(new test_case("failures as expected", two_failures), 2);
    inner->add(new test_case("fewer failures than expected", no_failure), 1);
    master->add(inner);

    test_suite* const skipped_suite = new test_suite("skipped suite");
    skipped_suite->add(new test_case("a", passing));
    skipped_suite->add(new test_case("b", passing));
    // Set on the suite, the prerequisite holds back both of its cases, which have none of their
    // own.
    skipped_suite->depends_on(failed);
    master->add(skipped_suite);

    master->add(new test_case("aborting", aborting));
    // These characters are markup in XML, so output in that format has to escape the name.
    master->add(new test_case("name with <&\"'>", passing));
    return master;
}

} // namespace

// No argument, or one other than "passing", gives the mixed tree.
orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "passing") == 0)
        return passing_tree();
    return mixed_tree();
}
