#ifndef ORVEL_TEST_IMPL_UNIT_TEST_SUITE_IPP
#define ORVEL_TEST_IMPL_UNIT_TEST_SUITE_IPP

#include <orvel/test/unit_test_suite.hpp>

#include <orvel/test/framework.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace orvel {
namespace unit_test {

test_unit::test_unit(const_string name, test_unit_type t)
    : unit_type(t), type_name(t == unit_type_case ? "case" : "suite"), identifier(invalid_unit_id),
      unit_name(name.begin(), name.end()), time_limit(0), expected_failures(0) {}

void test_unit::depends_on(test_unit* tu) { prerequisites.push_back(tu->identifier); }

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
    children.push_back(tu->identifier);
}

void test_suite::add(test_unit_generator const& gen, unsigned int timeout) {
    while (test_unit* tu = gen.generate_next())
        add(tu, 0, timeout);
}

void traverse_test_tree(test_case const& tc, test_tree_visitor& v) { v.visit(tc); }

namespace {

// The members of ts in a fresh random order drawn from rand(): each position from the second on
// swaps with a position at or before it.
std::vector<unit_id> suite_shuffled_members(test_suite const& ts) {
    std::vector<unit_id> order(ts.children);
    for (std::size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[static_cast<std::size_t>(std::rand()) % (i + 1)]);
    return order;
}

void suite_walk_members(std::vector<unit_id> const& members, test_tree_visitor& v) {
    // By index: a visitor may add members to the suite being walked.
    for (std::size_t i = 0; i < members.size(); ++i)
        traverse_test_tree(members[i], v);
}

} // namespace

void traverse_test_tree(test_suite const& ts, test_tree_visitor& v) {
    if (!v.test_suite_start(ts))
        return;
    try {
        if (runtime_config::random_seed() == 0)
            suite_walk_members(ts.children, v);
        else
            suite_walk_members(suite_shuffled_members(ts), v);
    } catch (test_aborted const&) {
        v.test_suite_finish(ts);
        throw;
    }
    v.test_suite_finish(ts);
}

void traverse_test_tree(unit_id id, test_tree_visitor& v) {
    if (is_test_case_id(id))
        traverse_test_tree(framework::get<test_case>(id), v);
    else
        traverse_test_tree(framework::get<test_suite>(id), v);
}

namespace ut_detail {

std::string normalize_test_case_name(const_string name) {
    if (!name.is_empty() && name[0] == '&')
        name = name.trim_left(1);
    return std::string(name.begin(), name.end());
}

} // namespace ut_detail

} // namespace unit_test
} // namespace orvel

#endif
