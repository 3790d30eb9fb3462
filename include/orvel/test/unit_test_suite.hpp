#ifndef ORVEL_TEST_UNIT_TEST_SUITE_HPP
#define ORVEL_TEST_UNIT_TEST_SUITE_HPP

#include <orvel/test/detail/language_check.hpp>
#if ORVEL_TEST_LANGUAGE_SUPPORTED

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/callback.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <list>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {

class test_unit {
public:
    test_unit(const_string name, test_unit_type t);
    // A registered unit leaves the registry, and the suite it was added to, when it is destroyed.
    ~test_unit();
    test_unit(test_unit const&) = delete;
    test_unit& operator=(test_unit const&) = delete;

    // Records that this unit runs only when tu has passed.
    void depends_on(test_unit* tu);
    bool check_dependencies() const;

    // The names from the root suite's member down to this unit, each escaped by
    // ut_detail::escape_path_name, joined by '/'. The root's own path is empty.
    std::string full_path() const;

    // Whether the run leaves the unit out as disabled: declared disabled and not named by the
    // selection.
    bool is_disabled() const { return disabled && !selected_by_name; }

    test_unit_type const unit_type;
    const_string const type_name;
    unit_id identifier;
    std::string unit_name;
    unsigned int time_limit;
    unsigned long expected_failures;
    std::list<unit_id> prerequisites;

    // The suite the unit was first added to; invalid_unit_id until then.
    unit_id parent_id;
    // Free-form tags that a selection can name.
    std::vector<std::string> labels;
    // A disabled unit is walked and reported as skipped instead of being run.
    bool disabled;
    // Cleared by a selection for the units it leaves out. Every walk passes over an unselected
    // unit and everything below it: it is not run, counted, logged or reported.
    bool selected;
    // Set by a selection that names the unit exactly (without wildcards): it then runs even when
    // disabled.
    bool selected_by_name;
};

class test_case : public test_unit {
public:
    test_case(const_string name, callback0<ut_detail::unused> const& case_body);

    callback0<ut_detail::unused> body;
};

class test_suite : public test_unit {
public:
    explicit test_suite(const_string name);
    virtual ~test_suite();

    void add(test_unit* tu, unsigned long member_expected_failures = 0, unsigned int timeout = 0);
    void add(test_unit_generator const& gen, unsigned int timeout = 0);

    std::vector<unit_id> children;
};

class test_unit_generator {
public:
    virtual test_unit* generate_next() const = 0;

protected:
    ~test_unit_generator() = default;
};

class test_tree_visitor {
public:
    virtual void visit(test_case const&) {}
    virtual bool test_suite_start(test_suite const&) { return true; }
    virtual void test_suite_finish(test_suite const&) {}
    virtual ~test_tree_visitor() = default;
};

// Counts the test cases of a subtree, nested suites included.
class test_case_counter : public test_tree_visitor {
public:
    void visit(test_case const&) override { ++case_count; }

    unsigned long case_count = 0;
};

void traverse_test_tree(test_case const& tc, test_tree_visitor& v);
void traverse_test_tree(test_suite const& ts, test_tree_visitor& v);
void traverse_test_tree(unit_id id, test_tree_visitor& v);

namespace ut_detail {

// The name without one leading '&', so that the spelled-out address of a function names a case.
std::string normalize_test_case_name(const_string name);

// The readable form of a mangled type name (demangled where the platform can, the standard
// library's inline namespaces and spelled-out strings shortened), for the names of template cases.
std::string readable_type_name(char const* mangled);

// The name as one element of a unit path: a backslash goes before each '\', '/', ',', '*', '!'
// and '@', the characters that separate path elements and patterns or start a pattern.
std::string escape_path_name(const_string name);

// The unit as the library's messages name it: its type and its path (its name when it has no path),
// as in `test case "parsing/empty"`.
std::string describe_unit(test_unit const& tu);

// Checks that every prerequisite in the subtree root can run before its dependant, and makes every
// later walk order the members of a suite so that it does. Throws setup_error, naming the units,
// for a prerequisite that is the unit itself, contains it or lies inside it, or belongs to a
// cycle, and, when root is the whole tree of the program, for one that is not in it.
void prepare_run_order(unit_id root, bool whole_tree);

} // namespace ut_detail

} // namespace unit_test
} // namespace orvel

#endif // ORVEL_TEST_LANGUAGE_SUPPORTED

#endif
