#ifndef ORVEL_TEST_DETAIL_SUBCASE_RUNS_HPP
#define ORVEL_TEST_DETAIL_SUBCASE_RUNS_HPP

#include <memory>

namespace orvel {
namespace unit_test {
namespace ut_detail {

struct subcase_tree;

// The runs of one test case's body, one per leaf of its subcases: the subcases the body meets on
// the calling thread while the object lives belong to it (an enclosing case's are back afterwards).
// The tree of subcases is made when the body meets its first, so that a case without any allocates
// nothing.
class subcase_runs {
public:
    subcase_runs();
    ~subcase_runs();
    subcase_runs(subcase_runs const&) = delete;
    subcase_runs& operator=(subcase_runs const&) = delete;

    void begin_run();
    // An error ended the run: the log names the subcases it came from until the run ends.
    void report_error_place();
    // Ends a run of the body, which completed or was cut short; true when another run must follow.
    bool end_run(bool completed);

    // The tree, made on first use; null until then.
    subcase_tree& tree();
    subcase_tree const* made_tree() const { return tree_.get(); }

private:
    std::unique_ptr<subcase_tree> tree_;
    unsigned long run_ = 0;
    subcase_runs* enclosing_;
};

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
