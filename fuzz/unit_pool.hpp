#ifndef ORVEL_FUZZ_UNIT_POOL_HPP
#define ORVEL_FUZZ_UNIT_POOL_HPP

// A fixed set of test suites and cases, registered with the framework once, out of which every
// fuzz input builds its own tree: the membership of the suites and every unit's name change from
// input to input, so that no input registers anything and the identifiers never run out.

#include <orvel/test/unit_test_suite.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orvel_fuzz {

class unit_pool {
public:
    static constexpr std::size_t suite_count = 8;
    static constexpr std::size_t case_count = 16;

    struct node {
        orvel::unit_test::test_unit* unit;
        bool is_suite;
        std::vector<std::size_t> members;
    };

    explicit unit_pool(void (*body)()) {
        using namespace orvel::unit_test;
        // Constructing a unit registers it; the framework owns it from then on.
        for (std::size_t i = 0; i < suite_count; ++i)
            nodes.push_back({new test_suite("suite"), true, {}});
        for (std::size_t i = 0; i < case_count; ++i) {
            nodes.push_back({new test_case("case", body), false, {}});
        }
    }

    // A tree of suites and cases of the pool in the shape and with the names the input gives: a
    // suite or, now and then, a lone test case at the root.
    void build(FuzzedDataProvider& in) {
        for (node& n : nodes) {
            n.members.clear();
            if (n.is_suite)
                static_cast<orvel::unit_test::test_suite*>(n.unit)->children.clear();
        }
        preorder.clear();
        if (in.ConsumeIntegralInRange<int>(0, 15) == 0) {
            root = suite_count + in.ConsumeIntegralInRange<std::size_t>(0, case_count - 1);
        } else {
            root = 0;
            std::vector<std::size_t> suites_in_tree = {0};
            std::size_t next_suite = 1;
            std::size_t next_case = suite_count;
            std::size_t const additions = in.ConsumeIntegralInRange<std::size_t>(0, suite_count + case_count);
            for (std::size_t k = 0; k < additions; ++k) {
                std::size_t const parent =
                    suites_in_tree[in.ConsumeIntegralInRange<std::size_t>(0, suites_in_tree.size() - 1)];
                bool const add_suite = in.ConsumeIntegralInRange<int>(0, 3) == 0 && next_suite < suite_count;
                if (!add_suite && next_case == nodes.size())
                    break;
                std::size_t const child = add_suite ? next_suite++ : next_case++;
                if (add_suite)
                    suites_in_tree.push_back(child);
                nodes[parent].members.push_back(child);
                static_cast<orvel::unit_test::test_suite*>(nodes[parent].unit)
                    ->children.push_back(nodes[child].unit->identifier);
            }
        }
        walk(root);
        for (std::size_t const i : preorder)
            nodes[i].unit->unit_name = in.ConsumeRandomLengthString(24);
    }

    orvel::unit_test::unit_id root_id() const { return nodes[root].unit->identifier; }

    std::vector<node> nodes;
    std::size_t root = 0;
    // The units of the tree in the order of a walk: each suite before its members.
    std::vector<std::size_t> preorder;

private:
    void walk(std::size_t i) {
        preorder.push_back(i);
        for (std::size_t const m : nodes[i].members)
            walk(m);
    }
};

} // namespace orvel_fuzz

#endif
