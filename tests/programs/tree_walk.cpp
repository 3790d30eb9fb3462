// A test program with a tree of its own: nested suites, prerequisites that pass and fail, an
// expected failure and a suite skipped as a whole.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

namespace {

// The program builds its tree by hand and reports through check, which calls the library's
// check_impl directly with a fixed file name and a small number as the line, so logged positions
// do not move when this source is edited. The outcomes of the bodies decide which prerequisites
// hold: alpha passes, while one_b fails and takes group one with it.
void check(bool holds, char const* expression, std::size_t line) {
    orvel::wrap_stringstream description;
    description << expression;
    orvel::test_tools::tt_detail::check_impl(holds, description, "tree_walk.cpp", line,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

void alpha() { check(1 + 1 == 2, "1 + 1 == 2", 1); }
void one_a() { check(true, "true", 2); }
void one_b() { check(2 * 2 == 5, "2 * 2 == 5", 3); }
// Shared by the three cases that wait for group one. Its condition is false, so a run that should
// have been skipped shows up as a failed check.
void skipped_case() { check(false, "never checked", 4); }
void deep_case() { check(true, "deep", 5); }
void expected_to_fail() { check(false, "expected failure", 6); }
void after_alpha() { check(true, "alpha passed", 7); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Walk");

    test_case* const first = new test_case("alpha", alpha);
    master->add(first);

    test_suite* const group_one = new test_suite("group one");
    group_one->add(new test_case("one_a", one_a));
    group_one->add(new test_case("one_b", one_b));
    master->add(group_one);

    test_suite* const group_two = new test_suite("group two");
    group_two->add(new test_case("two_a", skipped_case));
    group_two->add(new test_case("two_b", skipped_case));
    // one_b fails its check, so this prerequisite is not met and neither case of the group should
    // run.
    group_two->depends_on(group_one);
    master->add(group_two);

    test_suite* const nested = new test_suite("nested");
    test_suite* const deep = new test_suite("deep");
    deep->add(new test_case("deep_case", deep_case));
    nested->add(deep);
    // The 1 is the number of expected failures and must match the single failing check in the
    // body.
    nested->add(new test_case("expected_to_fail", expected_to_fail), 1);
    master->add(nested);

    test_case* const dependent = new test_case("after_alpha", after_alpha);
    // alpha passes, so this is the prerequisite that lets its dependent run.
    dependent->depends_on(first);
    master->add(dependent);

    test_case* const blocked = new test_case("after_one_b", skipped_case);
    blocked->depends_on(group_one);
    master->add(blocked);
    return master;
}
