// A test program whose tree the first argument chooses, to show how prerequisites order a run:
//   shuffled   a failing case and a case that depends on it, declared in the wrong order
//   suites     a case that depends on a case in a later suite
//   missing    a prerequisite that is not in the tree, and a case free of it
//   chain      a case that depends on a case that depends on a suite, and a case free of them
//   self       a case that depends on itself
//   enclosing  a case that depends on its own suite
//   cycle      three cases that depend on each other in a circle
//   deleted    a case made and deleted without being added
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <string>

namespace {

void check(bool holds, char const* expression, std::size_t line) {
    orvel::wrap_stringstream description;
    description << expression;
    orvel::test_tools::tt_detail::check_impl(holds, description, "run_order.cpp", line,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

void failing() { check(false, "prerequisite fails", 1); }
void passing() { check(true, "passes", 2); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    std::string const tree = argc > 1 ? argv[1] : "";
    test_suite* const master = new test_suite("Order");
    if (tree == "shuffled") {
        test_case* const first = new test_case("first", failing);
        test_case* const second = new test_case("second", passing);
        second->depends_on(first);
        master->add(second);
        master->add(first);
    } else if (tree == "suites") {
        test_suite* const early = new test_suite("early");
        test_case* const waiting = new test_case("waiting", passing);
        early->add(new test_case("free", passing));
        early->add(waiting);
        test_suite* const late = new test_suite("late");
        test_case* const needed = new test_case("needed", passing);
        late->add(needed);
        waiting->depends_on(needed);
        master->add(early);
        master->add(late);
        master->add(new test_case("last", passing));
    } else if (tree == "missing") {
        test_case* const dependant = new test_case("dependant", passing);
        dependant->depends_on(new test_case("elsewhere", passing));
        master->add(dependant);
        master->add(new test_case("free", passing));
    } else if (tree == "chain") {
        test_suite* const setup = new test_suite("setup");
        setup->add(new test_case("opens", passing));
        setup->add(new test_case("fills", passing));
        test_suite* const use = new test_suite("use");
        test_case* const reads = new test_case("reads", passing);
        test_case* const writes = new test_case("writes", passing);
        use->add(reads);
        use->add(writes);
        use->add(new test_case("free", passing));
        reads->depends_on(writes);
        writes->depends_on(setup);
        master->add(use);
        master->add(setup);
    } else if (tree == "self") {
        test_case* const dependant = new test_case("dependant", passing);
        dependant->depends_on(dependant);
        master->add(dependant);
    } else if (tree == "enclosing") {
        test_suite* const outer = new test_suite("outer");
        test_case* const dependant = new test_case("dependant", passing);
        outer->add(dependant);
        dependant->depends_on(outer);
        master->add(outer);
    } else if (tree == "cycle") {
        test_case* const a = new test_case("a", passing);
        test_case* const b = new test_case("b", passing);
        test_suite* const group = new test_suite("group");
        test_case* const c = new test_case("c", passing);
        group->add(c);
        master->add(new test_case("free", passing));
        master->add(a);
        master->add(b);
        master->add(group);
        a->depends_on(b);
        b->depends_on(c);
        c->depends_on(a);
    } else if (tree == "deleted") {
        delete new test_case("made and deleted", passing);
        master->add(new test_case("kept", passing));
    }
    return master;
}
