#ifndef ORVEL_TEST_TEST_SELECTION_HPP
#define ORVEL_TEST_TEST_SELECTION_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/setup_error.hpp>

namespace orvel {
namespace unit_test {

class test_suite;

// Marks the units below root that a run leaves out, by clearing their `selected` flag, so that
// no walk of the tree reaches them. The selection is a comma-separated list of patterns:
//   suite/case    a path of unit names from root's members down, separated by '/';
//   *             in a name, any run of characters (also none);
//   !PATTERN      leaves out what PATTERN matches;
//   @LABEL        the units that carry the label (wildcards allowed).
// A backslash makes the next character plain (the paths that --list_content=paths writes escape
// \ / , * ! @ so). A matched unit brings everything below it; when no pattern selects, everything is
// selected before the exclusions apply. A pattern that names a unit exactly, without wildcards,
// also marks it `selected_by_name`, so that it runs even when disabled. An empty selection
// selects everything. Throws setup_error when the selection matches no test case. The
// prerequisites below root of every selected case and of the suites above it are then selected
// too, transitively, whatever the exclusions.
//
// Then, when shard_count is above 1, only the selected test cases whose group's position (in
// declared order) is shard_index modulo shard_count stay selected, a group being the cases that
// prerequisites tie together (without prerequisites, each case alone). Suites stay selected
// exactly when a selected test case is below them.
void select_test_units(test_suite& root, const_string selection, unsigned long shard_index = 0,
                       unsigned long shard_count = 1);

} // namespace unit_test
} // namespace orvel

#endif
