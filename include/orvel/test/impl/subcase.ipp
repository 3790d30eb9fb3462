#ifndef ORVEL_TEST_IMPL_SUBCASE_IPP
#define ORVEL_TEST_IMPL_SUBCASE_IPP

#include <orvel/test/detail/subcase_runs.hpp>
#include <orvel/test/subcase.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// A subcase met by some run of the body, with those met inside it in the order they were met.
struct subcase_node {
    std::string name;
    std::string file;
    std::size_t line = 0;
    std::vector<std::unique_ptr<subcase_node>> children;
    // Every leaf below it has run.
    bool done = false;
    // The run that last entered one of its children, and that child.
    unsigned long child_run = 0;
    subcase_node* entered_child = nullptr;
};

struct subcase_tree {
    subcase_node root;
    unsigned long run = 0;
    // The subcases entered, the body itself first.
    std::vector<subcase_node*> entered;
    // The subcases entered when an exception began to leave one, kept until the body goes on
    // normally; the error's report names them.
    std::vector<subcase_node*> thrown_from;
    bool thrown = false;
    bool reporting_thrown = false;
};

namespace subcases {

// The runs of the case whose body is running on this thread.
thread_local ut_detail::subcase_runs* t_runs = nullptr;

ut_detail::subcase_node& child_named(ut_detail::subcase_node& parent, const_string name, char const* file,
                                     std::size_t line) {
    for (auto const& child : parent.children)
        if (child->line == line && child->name.size() == name.size() &&
            std::equal(name.begin(), name.end(), child->name.begin()) && child->file == file)
            return *child;
    parent.children.push_back(std::unique_ptr<ut_detail::subcase_node>(new ut_detail::subcase_node));
    ut_detail::subcase_node& made = *parent.children.back();
    made.name.assign(name.begin(), name.end());
    made.file = file;
    made.line = line;
    return made;
}

std::vector<ut_detail::subcase_node*> const* reported_path() {
    ut_detail::subcase_tree const* const tree = t_runs ? t_runs->made_tree() : nullptr;
    if (!tree)
        return nullptr;
    return tree->reporting_thrown ? &tree->thrown_from : &tree->entered;
}

} // namespace subcases

// Outside the runs of a case (on another thread) a subcase is simply entered.
subcase_guard::subcase_guard(const_string name, char const* file, std::size_t line)
    : tree_(nullptr), entered_(subcases::t_runs == nullptr), exceptions_(std::uncaught_exceptions()) {
    if (!subcases::t_runs)
        return;
    subcase_tree& tree = subcases::t_runs->tree();
    tree.thrown = false;
    subcase_node& parent = *tree.entered.back();
    subcase_node& child = subcases::child_named(parent, name, file ? file : "", line);
    if (child.done || parent.child_run == tree.run)
        return;
    parent.child_run = tree.run;
    parent.entered_child = &child;
    tree.entered.push_back(&child);
    tree_ = &tree;
    entered_ = true;
}

subcase_guard::~subcase_guard() {
    if (!tree_)
        return;
    subcase_tree& tree = *static_cast<subcase_tree*>(tree_);
    bool const unwinding = std::uncaught_exceptions() > exceptions_;
    if (unwinding && !tree.thrown)
        tree.thrown_from = tree.entered;
    tree.thrown = unwinding;
    if (tree.entered.size() > 1)
        tree.entered.pop_back();
}

std::size_t reported_subcase_depth() {
    std::vector<subcase_node*> const* const path = subcases::reported_path();
    return path && !path->empty() ? path->size() - 1 : 0;
}

const_string reported_subcase_name(std::size_t level) {
    std::vector<subcase_node*> const* const path = subcases::reported_path();
    if (!path || level + 1 >= path->size())
        return const_string();
    return (*path)[level + 1]->name;
}

subcase_runs::subcase_runs() : enclosing_(subcases::t_runs) { subcases::t_runs = this; }

subcase_runs::~subcase_runs() { subcases::t_runs = enclosing_; }

void subcase_runs::begin_run() {
    ++run_;
    if (!tree_)
        return;
    tree_->run = run_;
    tree_->entered.assign(1, &tree_->root);
    tree_->thrown = false;
    tree_->reporting_thrown = false;
}

void subcase_runs::report_error_place() {
    if (tree_)
        tree_->reporting_thrown = tree_->thrown;
}

subcase_tree& subcase_runs::tree() {
    if (!tree_) {
        tree_.reset(new subcase_tree);
        tree_->run = run_;
        tree_->entered.assign(1, &tree_->root);
    }
    return *tree_;
}

// The deepest subcase the run entered is done, whether or not it met all of its own (a run cut
// short may not have), so that every run finishes one. After a completed run, so is each around it
// whose children are all done; a run cut short may have missed subcases after the one it ended
// in, so the next run looks for them.
bool subcase_runs::end_run(bool completed) {
    if (!tree_)
        return false;
    subcase_tree& tree = *tree_;
    std::vector<subcase_node*> chain(1, &tree.root);
    while (chain.back()->child_run == tree.run)
        chain.push_back(chain.back()->entered_child);
    chain.back()->done = true;
    for (std::size_t i = chain.size() - 1; completed && i-- > 0;) {
        subcase_node& node = *chain[i];
        node.done = std::all_of(node.children.begin(), node.children.end(),
                                [](std::unique_ptr<subcase_node> const& child) { return child->done; });
    }
    tree.entered.assign(1, &tree.root);
    tree.reporting_thrown = false;
    return !tree.root.done;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
