#ifndef ORVEL_TEST_TEST_LISTING_HPP
#define ORVEL_TEST_TEST_LISTING_HPP

#include <iosfwd>

namespace orvel {
namespace unit_test {

class test_suite;

// Writes the selected units below and including root, one per line, in declared order. The tree
// form indents each unit by four blanks per level, ends a suite's name with '/' and adds, where
// set, "[time limit: N s]", "[expected failures: N]", "[@LABEL]" for each label and "[disabled]".
// The paths form writes the full path of every selected test case, as --run_test accepts it.
void list_test_tree(std::ostream& os, test_suite const& root);
void list_test_paths(std::ostream& os, test_suite const& root);
// One JSON document (schema: docs/list-content.schema.json) with the master suite's name and every
// selected test case in declared order: its path, name, the file and line of its declaration (null
// for a case made otherwise than by the registration macros), its labels and those of its suites,
// its time limit in seconds (its own, or else default_time_limit; 0 for none), its expected
// failures, and whether it is disabled, itself or by a suite.
void list_test_json(std::ostream& os, test_suite const& root, unsigned int default_time_limit);

} // namespace unit_test
} // namespace orvel

#endif
