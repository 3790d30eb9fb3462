#ifndef ORVEL_TEST_IMPL_UNIT_TEST_SUITE_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_SUITE_IPP

#include <orvel/test/unit_test_suite.hpp>

#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvel {
namespace unit_test {

test_unit::test_unit(const_string name, test_unit_type t)
    : unit_type(t), type_name(t == unit_type_case ? const_string("case", 4) : const_string("suite", 5)),
      identifier(invalid_unit_id), unit_name(name.begin(), name.end()), time_limit(0), expected_failures(0),
      parent_id(invalid_unit_id), disabled(false), selected(true), selected_by_name(false) {}

test_unit::~test_unit() { framework::deregister_test_unit(this); }

void test_unit::depends_on(test_unit* tu) { prerequisites.push_back(tu->identifier); }

std::string test_unit::full_path() const {
    if (parent_id == invalid_unit_id)
        return std::string();
    // The root's name is not part of a path: the chain stops below it.
    std::vector<test_unit const*> chain{this};
    for (test_unit const* up = &framework::get<test_unit>(parent_id); up->parent_id != invalid_unit_id;
         up = &framework::get<test_unit>(up->parent_id))
        chain.push_back(up);
    std::string path;
    for (auto unit = chain.rbegin(); unit != chain.rend(); ++unit) {
        if (unit != chain.rbegin())
            path += '/';
        path += ut_detail::escape_path_name((*unit)->unit_name);
    }
    return path;
}

bool test_unit::check_dependencies() const {
    for (unit_id const id : prerequisites)
        if (!results_collector.results(id).passed())
            return false;
    return true;
}

test_case::test_case(const_string name, callback0<ut_detail::unused> const& case_body)
    : test_unit(name, unit_type_case), body(case_body) {
    framework::register_test_unit(this);
}

test_suite::test_suite(const_string name) : test_unit(name, unit_type_suite) {
    framework::register_test_unit(this);
}

test_suite::~test_suite() = default;

// A suite expects the sum of what its members expected when they were added.
void test_suite::add(test_unit* tu, unsigned long member_expected_failures, unsigned int timeout) {
    if (member_expected_failures != 0)
        tu->expected_failures = member_expected_failures;
    else
        member_expected_failures = tu->expected_failures;
    expected_failures += member_expected_failures;
    if (timeout != 0)
        tu->time_limit = timeout;
    if (tu->parent_id == invalid_unit_id)
        tu->parent_id = identifier;
    children.push_back(tu->identifier);
}

void test_suite::add(test_unit_generator const& gen, unsigned int timeout) {
    while (test_unit* tu = gen.generate_next())
        add(tu, 0, timeout);
}

void traverse_test_tree(test_case const& tc, test_tree_visitor& v) { v.visit(tc); }

namespace ut_detail {
namespace tree {

// One constraint on the order of a suite's members: `before` holds the prerequisite, `after` the
// unit that depends on it (each may be the unit itself or a suite above it).
struct order_edge {
    unit_id before;
    unit_id after;
    unit_id prerequisite;
    unit_id dependant;
};

// The constraints of every suite whose members must not run in any order; filled before each run.
std::map<unit_id, std::vector<order_edge>>& s_order_impl() {
    static std::map<unit_id, std::vector<order_edge>> the_constraints;
    return the_constraints;
}

// The members of ts in a fresh random order drawn from rand(): each position from the second on
// swaps with a position at or before it.
std::vector<unit_id> shuffled_members(test_suite const& ts) {
    std::vector<unit_id> order(ts.children);
    for (std::size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[static_cast<std::size_t>(std::rand()) % (i + 1)]);
    return order;
}

// Reorders members so that every constrained member comes after the members it waits for, moving
// as little as it can: of the members free to go next, the earliest one goes. An order that keeps
// every constraint already stays as it is.
void order_by_prerequisites(std::vector<unit_id>& members, std::vector<order_edge> const& edges) {
    std::map<unit_id, std::size_t> first_position;
    for (std::size_t i = members.size(); i-- > 0;)
        first_position[members[i]] = i;
    std::vector<std::vector<std::size_t>> followers(members.size());
    std::vector<std::size_t> waiting_for(members.size(), 0);
    for (order_edge const& edge : edges) {
        auto const before = first_position.find(edge.before);
        auto const after = first_position.find(edge.after);
        if (before == first_position.end() || after == first_position.end())
            continue;
        followers[before->second].push_back(after->second);
        ++waiting_for[after->second];
    }
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>> ready;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (waiting_for[i] == 0)
            ready.push(i);
    std::vector<unit_id> ordered;
    ordered.reserve(members.size());
    while (!ready.empty()) {
        std::size_t const next = ready.top();
        ready.pop();
        ordered.push_back(members[next]);
        for (std::size_t const follower : followers[next])
            if (--waiting_for[follower] == 0)
                ready.push(follower);
    }
    // A cycle was refused before the run; members left waiting keep their places at the end.
    for (std::size_t i = 0; i < members.size(); ++i)
        if (waiting_for[i] != 0)
            ordered.push_back(members[i]);
    members.swap(ordered);
}

void walk_members(std::vector<unit_id> const& members, test_tree_visitor& v) {
    // By index: a visitor may add members to the suite being walked.
    for (std::size_t i = 0; i < members.size(); ++i)
        traverse_test_tree(members[i], v);
}

} // namespace tree
} // namespace ut_detail

void traverse_test_tree(test_suite const& ts, test_tree_visitor& v) {
    if (!v.test_suite_start(ts))
        return;
    try {
        auto const& constraints = ut_detail::tree::s_order_impl();
        auto const constrained = constraints.empty() ? constraints.end() : constraints.find(ts.identifier);
        bool const shuffled = runtime_config::random_seed() != 0;
        if (!shuffled && constrained == constraints.end()) {
            ut_detail::tree::walk_members(ts.children, v);
        } else {
            std::vector<unit_id> order = shuffled ? ut_detail::tree::shuffled_members(ts) : ts.children;
            if (constrained != constraints.end())
                ut_detail::tree::order_by_prerequisites(order, constrained->second);
            ut_detail::tree::walk_members(order, v);
        }
    } catch (test_aborted const&) {
        v.test_suite_finish(ts);
        throw;
    }
    v.test_suite_finish(ts);
}

void traverse_test_tree(unit_id id, test_tree_visitor& v) {
    test_unit const& tu = framework::get<test_unit>(id);
    if (!tu.selected)
        return;
    if (is_test_case_id(id))
        traverse_test_tree(static_cast<test_case const&>(tu), v);
    else
        traverse_test_tree(static_cast<test_suite const&>(tu), v);
}

namespace ut_detail {
namespace tree {

// The unit and the suites above it, the unit first, as far up as its first additions lead.
std::vector<unit_id> ancestry(test_unit const& tu) {
    std::vector<unit_id> chain{tu.identifier};
    for (unit_id up = tu.parent_id; up != invalid_unit_id; up = framework::get<test_unit>(up).parent_id) {
        // A suite added below itself would lead round for ever.
        if (std::find(chain.begin(), chain.end(), up) != chain.end())
            break;
        chain.push_back(up);
    }
    return chain;
}

std::string describe(unit_id id) { return ut_detail::describe_unit(framework::get<test_unit>(id)); }

[[noreturn]] void refuse(test_unit const& dependant, std::string const& reason) {
    throw setup_error(ut_detail::describe_unit(dependant) + " depends on " + reason);
}

// The constraint that dependant's prerequisite puts on the order of the suite where the two meet,
// or a setup_error when the prerequisite can never have run before the dependant.
void add_constraint(test_unit const& dependant, unit_id prerequisite_id, bool whole_tree,
                    std::map<unit_id, std::vector<order_edge>>& constraints) {
    if (prerequisite_id == dependant.identifier)
        refuse(dependant, "itself");
    test_unit const* prerequisite = nullptr;
    try {
        prerequisite = &framework::get<test_unit>(prerequisite_id);
    } catch (std::logic_error const&) {
        refuse(dependant, "a unit that no longer exists");
    }
    std::vector<unit_id> const dependant_chain = ancestry(dependant);
    std::vector<unit_id> const prerequisite_chain = ancestry(*prerequisite);
    if (dependant_chain.back() != prerequisite_chain.back()) {
        // Outside a subtree run on its own, a prerequisite may have run before.
        if (!whole_tree)
            return;
        refuse(dependant, ut_detail::describe_unit(*prerequisite) + ", which is not in the test tree");
    }
    if (std::find(dependant_chain.begin(), dependant_chain.end(), prerequisite_id) != dependant_chain.end())
        refuse(dependant, ut_detail::describe_unit(*prerequisite) + ", which contains it");
    if (std::find(prerequisite_chain.begin(), prerequisite_chain.end(), dependant.identifier) !=
        prerequisite_chain.end())
        refuse(dependant, ut_detail::describe_unit(*prerequisite) + ", which it contains");
    // Both chains end at the same root; they part below the suite where the two meet.
    std::size_t d = dependant_chain.size() - 1;
    std::size_t p = prerequisite_chain.size() - 1;
    while (dependant_chain[d - 1] == prerequisite_chain[p - 1]) {
        --d;
        --p;
    }
    constraints[dependant_chain[d]].push_back(
        {prerequisite_chain[p - 1], dependant_chain[d - 1], prerequisite_id, dependant.identifier});
}

// Refuses constraints of one suite that wait for each other in a circle, naming each link.
void refuse_cycle(std::vector<order_edge> const& edges) {
    std::map<unit_id, std::size_t> waiting_for;
    for (order_edge const& edge : edges) {
        waiting_for[edge.before];
        ++waiting_for[edge.after];
    }
    std::vector<unit_id> ready;
    for (auto const& node : waiting_for)
        if (node.second == 0)
            ready.push_back(node.first);
    while (!ready.empty()) {
        unit_id const next = ready.back();
        ready.pop_back();
        for (order_edge const& edge : edges)
            if (edge.before == next && --waiting_for[edge.after] == 0)
                ready.push_back(edge.after);
    }
    auto const stuck =
        std::find_if(waiting_for.begin(), waiting_for.end(),
                     [](std::pair<unit_id const, std::size_t> const& node) { return node.second != 0; });
    if (stuck == waiting_for.end())
        return;
    // Every member still waiting waits for another one still waiting: going back from one of them
    // comes round to a member already seen.
    std::vector<order_edge const*> links;
    unit_id at = stuck->first;
    std::vector<unit_id> seen;
    while (std::find(seen.begin(), seen.end(), at) == seen.end()) {
        seen.push_back(at);
        for (order_edge const& edge : edges) {
            if (edge.after == at && waiting_for[edge.before] != 0) {
                links.push_back(&edge);
                at = edge.before;
                break;
            }
        }
    }
    // Keep the circle only: the links walked before reaching it lead into it from outside.
    std::size_t const first = static_cast<std::size_t>(
        std::find_if(links.begin(), links.end(), [&](order_edge const* edge) { return edge->after == at; }) -
        links.begin());
    std::string text = "prerequisites that wait for each other: ";
    for (std::size_t i = links.size(); i-- > first;) {
        text += describe(links[i]->dependant) + " depends on " + describe(links[i]->prerequisite);
        if (i != first)
            text += ", ";
    }
    throw setup_error(text);
}

} // namespace tree
} // namespace ut_detail

namespace ut_detail {

void prepare_run_order(unit_id root, bool whole_tree) {
    std::map<unit_id, std::vector<ut_detail::tree::order_edge>>& constraints =
        ut_detail::tree::s_order_impl();
    std::map<unit_id, std::vector<ut_detail::tree::order_edge>> found;
    // Whether the walk goes into tu: a selected suite, whose constraints of an earlier run go.
    auto const enter = [&](test_unit const& tu) {
        if (!tu.selected)
            return false;
        for (unit_id const prerequisite : tu.prerequisites)
            ut_detail::tree::add_constraint(tu, prerequisite, whole_tree, found);
        if (tu.unit_type != unit_type_suite)
            return false;
        if (!constraints.empty())
            constraints.erase(tu.identifier);
        return true;
    };
    // Depth first, each suite's members in their order: the suites being walked, each with the
    // position of its next member.
    std::vector<std::pair<std::vector<unit_id> const*, std::size_t>> walked;
    test_unit const& top = framework::get<test_unit>(root);
    if (enter(top))
        walked.emplace_back(&static_cast<test_suite const&>(top).children, 0);
    while (!walked.empty()) {
        std::vector<unit_id> const& members = *walked.back().first;
        std::size_t const at = walked.back().second++;
        if (at == members.size()) {
            walked.pop_back();
            continue;
        }
        test_unit const& tu = framework::get<test_unit>(members[at]);
        if (enter(tu))
            walked.emplace_back(&static_cast<test_suite const&>(tu).children, 0);
    }
    for (auto const& suite : found)
        ut_detail::tree::refuse_cycle(suite.second);
    for (auto& suite : found)
        constraints[suite.first] = std::move(suite.second);
}

std::string normalize_test_case_name(const_string name) {
    if (!name.is_empty() && name[0] == '&')
        name = name.trim_left(1);
    return std::string(name.begin(), name.end());
}

std::string describe_unit(test_unit const& tu) {
    std::string const path = tu.full_path();
    return std::string("test ") + tu.type_name.begin() + " \"" + (path.empty() ? tu.unit_name : path) + '"';
}

std::string escape_path_name(const_string name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (char const c : name) {
        if (c == '\\' || c == '/' || c == ',' || c == '*' || c == '!' || c == '@')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace ut_detail

} // namespace unit_test
} // namespace orvel

#endif
