#ifndef ORVEL_TEST_DETAIL_MADE_CASES_HPP
#define ORVEL_TEST_DETAIL_MADE_CASES_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The test cases that the registration records make live in blocks of the registry's rather than
// one allocation each; the framework, which owns every unit, destroys them through these when it
// is torn down.

// Makes room for count cases at once, when there are many, before they are made.
void reserve_made_cases(std::size_t count);

// A test case named name whose body calls run, made in one of the registry's blocks.
test_case* make_case(const_string name, void (*run)());

// Destroys tc in place when the registry made it; false (and nothing done) otherwise.
bool destroy_made_case(test_case& tc);

// Frees the registry's blocks, once every case made in them is destroyed.
void release_made_cases();

// The length of a mapping of whole huge pages that holds bytes.
std::size_t huge_pages_length(std::size_t bytes);

// A mapping of huge_pages_length(bytes), aligned and advised so that the kernel may back it with
// one page per 2 MiB: the start-up of a program of many cases is bound by the first touches of
// their memory. Null when no mapping could be made.
void* map_huge_pages(std::size_t bytes);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
