#ifndef ORVEL_TEST_IMPL_DECLARED_PLACES_IPP
#define ORVEL_TEST_IMPL_DECLARED_PLACES_IPP

#include <orvel/test/detail/declared_places.hpp>

#include <orvel/test/detail/made_cases.hpp>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace declared_places {

// A run of test cases with consecutive identifiers declared at one place (the cases of one
// template or data record) is one entry; suites apart.
struct declared_run {
    unit_id first;
    std::size_t count;
    decoration const* place;
};

struct places {
    std::vector<declared_run> cases;
    std::unordered_map<unit_id, decoration const*> suites;
};

places& s_places() {
    static places all;
    return all;
}

decoration const* place_of_case(std::vector<declared_run> const& runs, unit_id id) {
    auto const after =
        std::upper_bound(runs.begin(), runs.end(), id,
                         [](unit_id wanted, declared_run const& run) { return wanted < run.first; });
    if (after == runs.begin() || id - (after - 1)->first >= (after - 1)->count)
        return nullptr;
    return (after - 1)->place;
}

} // namespace declared_places

// A suite opened again keeps the place of its first opening.
void declare_unit(unit_id id, decoration const& place) {
    declared_places::places& all = declared_places::s_places();
    if (!is_test_case_id(id)) {
        all.suites.emplace(id, &place);
        return;
    }
    if (!all.cases.empty()) {
        declared_places::declared_run& last = all.cases.back();
        if (last.place == &place && last.first + last.count == id) {
            ++last.count;
            return;
        }
    }
    all.cases.push_back({id, 1, &place});
}

bool declaration_of(unit_id id, char const*& file, std::size_t& line) {
    if (made_case_place(id, file, line))
        return true;
    declared_places::places const& all = declared_places::s_places();
    decoration const* found = nullptr;
    if (is_test_case_id(id)) {
        found = declared_places::place_of_case(all.cases, id);
    } else {
        auto const suite = all.suites.find(id);
        found = suite != all.suites.end() ? suite->second : nullptr;
    }
    if (found == nullptr)
        return false;
    file = found->text;
    line = found->number;
    return true;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
