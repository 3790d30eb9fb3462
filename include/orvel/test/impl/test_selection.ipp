#ifndef ORVEL_TEST_IMPL_TEST_SELECTION_IPP
#define ORVEL_TEST_IMPL_TEST_SELECTION_IPP

#include <orvel/test/test_selection.hpp>

#include <orvel/test/detail/shortened_text.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace selection {

// One name of a pattern: the plain texts between its wildcards.
struct name_pattern {
    std::vector<std::string> pieces;

    // Whether the whole name matches: the first piece starts it, the last ends it, and the others
    // follow in order in between, each at its first place.
    bool matches(std::string const& name) const {
        std::string const& first = pieces.front();
        if (pieces.size() == 1)
            return name == first;
        std::string const& last = pieces.back();
        if (name.size() < first.size() + last.size() || name.compare(0, first.size(), first) != 0 ||
            name.compare(name.size() - last.size(), last.size(), last) != 0)
            return false;
        std::size_t at = first.size();
        std::size_t const end = name.size() - last.size();
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            std::size_t const found = name.find(pieces[i], at);
            if (found == std::string::npos || found + pieces[i].size() > end)
                return false;
            at = found + pieces[i].size();
        }
        return true;
    }
};

struct pattern {
    bool excludes = false;
    bool by_label = false;
    // The names of a path from the root's members down; the one name of a label.
    std::vector<name_pattern> names;
    bool exact = true;
};

// Splits the selection into patterns at the commas that no backslash makes plain, and each
// pattern into names at such slashes and into pieces at such stars.
std::vector<pattern> parse(const_string selection) {
    std::vector<pattern> patterns;
    char const* p = selection.begin();
    char const* const end = selection.end();
    while (p != end) {
        pattern current;
        if (*p == '!') {
            current.excludes = true;
            ++p;
        }
        if (p != end && *p == '@') {
            current.by_label = true;
            ++p;
        }
        current.names.emplace_back();
        current.names.back().pieces.emplace_back();
        bool empty = true;
        for (; p != end && *p != ','; ++p) {
            char c = *p;
            if (c == '\\' && p + 1 != end) {
                c = *++p;
            } else if (c == '*') {
                current.names.back().pieces.emplace_back();
                current.exact = false;
                empty = false;
                continue;
            } else if (c == '/' && !current.by_label) {
                current.names.emplace_back();
                current.names.back().pieces.emplace_back();
                continue;
            }
            current.names.back().pieces.back() += c;
            empty = false;
        }
        if (p != end)
            ++p;
        if (!empty)
            patterns.push_back(std::move(current));
    }
    return patterns;
}

// Decides for every test case below a suite whether it is selected, in one walk that carries, for
// each path pattern, whether the path so far matches its first names.
class selector {
public:
    explicit selector(std::vector<pattern> patterns) : patterns_(std::move(patterns)) {
        for (pattern const& p : patterns_)
            if (!p.excludes)
                includes_ = true;
    }

    void walk_members(test_suite& ts, std::vector<char> const& alive, bool included, bool excluded,
                      std::size_t depth) {
        for (unit_id const id : ts.children)
            walk(framework::get_mutable(id), alive, included, excluded, depth);
    }

    std::vector<test_unit*> selected_cases;

private:
    void walk(test_unit& tu, std::vector<char> const& parent_alive, bool included, bool excluded,
              std::size_t depth) {
        std::vector<char> alive(patterns_.size(), 0);
        tu.selected_by_name = false;
        for (std::size_t i = 0; i < patterns_.size(); ++i) {
            pattern const& p = patterns_[i];
            bool matched = false;
            if (p.by_label) {
                for (std::string const& label : tu.labels)
                    matched = matched || p.names.front().matches(label);
            } else if (parent_alive[i] && depth < p.names.size() && p.names[depth].matches(tu.unit_name)) {
                alive[i] = 1;
                matched = depth + 1 == p.names.size();
            }
            if (!matched)
                continue;
            if (p.excludes) {
                excluded = true;
            } else {
                included = true;
                if (p.exact && !p.by_label)
                    tu.selected_by_name = true;
            }
        }
        if (tu.unit_type == unit_type_suite) {
            walk_members(static_cast<test_suite&>(tu), alive, included, excluded, depth + 1);
            return;
        }
        tu.selected = (included || !includes_) && !excluded;
        if (tu.selected)
            selected_cases.push_back(&tu);
    }

    std::vector<pattern> patterns_;
    bool includes_ = false;
};

// Whether tu is the unit top or lies below it, following the suites each unit was first added to.
bool below(test_unit const& tu, unit_id top) {
    std::vector<unit_id> seen;
    for (test_unit const* up = &tu;; up = &framework::get<test_unit>(up->parent_id)) {
        if (up->identifier == top)
            return true;
        // A suite added below itself would lead round for ever.
        if (up->parent_id == invalid_unit_id ||
            std::find(seen.begin(), seen.end(), up->identifier) != seen.end())
            return false;
        seen.push_back(up->identifier);
    }
}

// The test cases of the subtree of tu, in declared order.
void collect_cases(test_unit& tu, std::vector<test_unit*>& cases) {
    if (tu.unit_type != unit_type_suite) {
        cases.push_back(&tu);
        return;
    }
    for (unit_id const id : static_cast<test_suite&>(tu).children)
        collect_cases(framework::get_mutable(id), cases);
}

// The prerequisites of a case: its own and those of the suites above it up to root, each given as
// the test cases it stands for. A prerequisite that no longer exists, lies outside root or contains
// the case stands for none: the run refuses it before anything runs.
std::vector<test_unit*> case_prerequisites(test_unit const& tc, test_suite const& root) {
    std::vector<test_unit*> cases;
    std::vector<unit_id> chain;
    for (test_unit const* up = &tc; std::find(chain.begin(), chain.end(), up->identifier) == chain.end();
         up = &framework::get<test_unit>(up->parent_id)) {
        chain.push_back(up->identifier);
        for (unit_id const id : up->prerequisites) {
            test_unit* prerequisite = nullptr;
            try {
                prerequisite = &framework::get_mutable(id);
            } catch (std::logic_error const&) {
                continue;
            }
            if (below(*prerequisite, root.identifier) && !below(tc, id))
                collect_cases(*prerequisite, cases);
        }
        if (up->identifier == root.identifier || up->parent_id == invalid_unit_id)
            break;
    }
    return cases;
}

// Selects, transitively, the prerequisites of every selected case, whatever the patterns left out:
// a case runs only after what it depends on has passed in the same run.
void select_prerequisites(std::vector<test_unit*> const& selected, test_suite const& root) {
    std::vector<test_unit*> pending(selected);
    while (!pending.empty()) {
        test_unit const& tc = *pending.back();
        pending.pop_back();
        for (test_unit* const prerequisite : case_prerequisites(tc, root)) {
            if (prerequisite->selected)
                continue;
            prerequisite->selected = true;
            pending.push_back(prerequisite);
        }
    }
}

// Splits the selected cases (in declared order) into shards so that a case and its prerequisites
// share one: the cases tied together by prerequisites form a group, numbered by its first case,
// and group n goes to shard n modulo shard_count. Without prerequisites each case is a group.
void select_shard(std::vector<test_unit*> const& selected, test_suite const& root, unsigned long shard_index,
                  unsigned long shard_count) {
    std::map<test_unit const*, std::size_t> position;
    for (std::size_t i = 0; i < selected.size(); ++i)
        position.emplace(selected[i], i);
    std::vector<std::size_t> group(selected.size());
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i] = i;
    auto const find = [&](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < selected.size(); ++i) {
        for (test_unit const* const prerequisite : case_prerequisites(*selected[i], root)) {
            auto const at = position.find(prerequisite);
            if (at == position.end())
                continue;
            std::size_t const a = find(i);
            std::size_t const b = find(at->second);
            // The group takes the number of its earliest case.
            group[a < b ? b : a] = a < b ? a : b;
        }
    }
    std::map<std::size_t, unsigned long> group_number;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        std::size_t const first = find(i);
        auto const numbered = group_number.emplace(first, static_cast<unsigned long>(group_number.size()));
        if (numbered.first->second % shard_count != shard_index)
            selected[i]->selected = false;
    }
}

// A suite is selected when a selected test case is below it. A suite's expected failures hold
// those of its members as they were added, so the members left out take theirs away with them
// (also from the suites above, through the amount returned), and a failure of a selected case is
// never excused by a case that does not run.
unsigned long settle_suites(test_suite& ts) {
    unsigned long left_out = 0;
    bool any = false;
    for (unit_id const id : ts.children) {
        test_unit& member = framework::get_mutable(id);
        if (member.unit_type == unit_type_suite)
            left_out += settle_suites(static_cast<test_suite&>(member));
        if (!member.selected)
            left_out += member.expected_failures;
        any = any || member.selected;
    }
    ts.selected = any;
    unsigned long const taken = left_out < ts.expected_failures ? left_out : ts.expected_failures;
    ts.expected_failures -= taken;
    return taken;
}

} // namespace selection
} // namespace ut_detail

void select_test_units(test_suite& root, const_string selection, unsigned long shard_index,
                       unsigned long shard_count) {
    using namespace ut_detail::selection;
    std::vector<pattern> patterns = parse(selection);
    if (patterns.empty() && shard_count <= 1)
        return;
    std::vector<char> const alive(patterns.size(), 1);
    selector s(std::move(patterns));
    s.walk_members(root, alive, false, false, 0);
    if (s.selected_cases.empty())
        throw setup_error("no test case matches the selection \"" + ut_detail::shortened_text(selection) +
                          "\"");
    select_prerequisites(s.selected_cases, root);
    if (shard_count > 1) {
        std::vector<test_unit*> cases;
        collect_cases(root, cases);
        cases.erase(
            std::remove_if(cases.begin(), cases.end(), [](test_unit const* tc) { return !tc->selected; }),
            cases.end());
        select_shard(cases, root, shard_index, shard_count);
    }
    settle_suites(root);
    // The root is walked even when this shard holds none of its cases.
    root.selected = true;
}

} // namespace unit_test
} // namespace orvel

#endif
