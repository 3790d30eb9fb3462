#ifndef ORVEL_TEST_SUBCASE_HPP
#define ORVEL_TEST_SUBCASE_HPP

// ORVEL_SUBCASE(name) { ... }: a part of a test case body with a run of the body of its own. The body
// runs once for every leaf of the tree of subcases it meets (a subcase with none inside it), each
// time from its start, so that the code around the subcases is the set-up and tear-down of each:
//
//     ORVEL_TEST_CASE(stack) {
//         std::vector<int> v;                       // runs before each leaf
//         ORVEL_SUBCASE("empty") {
//             ORVEL_CHECK(v.empty());
//             ORVEL_SUBCASE("then pushed") { v.push_back(1); ORVEL_CHECK_EQUAL(v.size(), 1u); }
//             ORVEL_SUBCASE("then cleared") { v.clear(); ORVEL_CHECK(v.empty()); }
//         }
//     }
//
// Subcases nest, and may be written in loops (with a name for each round) and in functions the
// body calls. A subcase is known by its name and its place; a run enters the first one that still
// has leaves to run and passes over the others of its level. A failure names the subcases it was
// made in; a failed ORVEL_REQUIRE or an exception ends that run only, and the next leaf runs.

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// One subcase as the body meets it: true when this run of the body enters it.
class subcase_guard {
public:
    subcase_guard(const_string name, char const* file, std::size_t line);
    ~subcase_guard();
    subcase_guard(subcase_guard const&) = delete;
    subcase_guard& operator=(subcase_guard const&) = delete;

    explicit operator bool() const { return entered_; }

private:
    // The tree of the case's subcases when this run entered the subcase; null otherwise.
    void* tree_;
    bool entered_;
    int exceptions_;
};

// The subcases, outermost first, that the log names for the failure or error being written: those
// entered when it was made, or for an error that ended a run of the body, those it came from.
std::size_t reported_subcase_depth();
const_string reported_subcase_name(std::size_t level);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#define ORVEL_SUBCASE(name)                                                                                  \
    if (::orvel::unit_test::ut_detail::subcase_guard const orvel_subcase_guard_{(name), __FILE__, __LINE__})

#endif
