#ifndef ORVEL_TEST_IMPL_CASE_RECORDS_IPP
#define ORVEL_TEST_IMPL_CASE_RECORDS_IPP

#include <orvel/test/detail/case_records.hpp>
#include <orvel/test/detail/made_cases.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace case_records {

// The records side by side in blocks, each block this header followed by its records. They come
// during static initialisation, in any translation unit's dynamic initialisation, so the list is
// plain pointers, constant-initialised, and a block comes from malloc rather than from an operator
// new that the program may have replaced with one whose own state is not yet made. The records
// last as long as the program: the places of the cases are read from them.
struct record_block {
    record_block* next;
    std::size_t used;
    std::size_t capacity;

    case_record* records() { return reinterpret_cast<case_record*>(this + 1); }
};
static_assert(sizeof(record_block) % alignof(case_record) == 0, "the records follow the header aligned");

record_block* s_first = nullptr;
record_block* s_last = nullptr;
std::size_t s_count = 0;

// A program of a few cases fills part of one small block, one of a few hundred a second, larger
// one; beyond that, the records are many enough that their first touches, one fault per 4 KiB,
// cost more than the one huge page the kernel may give a mapping of 2 MiB instead.
constexpr std::size_t first_capacity = 128;
constexpr std::size_t second_capacity = 1024;
constexpr std::size_t mapped_bytes = std::size_t(2) << 20;

record_block* add_block() {
    std::size_t capacity = s_first == nullptr ? first_capacity : second_capacity;
    void* storage = nullptr;
    if (s_first != nullptr && s_first->next != nullptr) {
        storage = map_huge_pages(mapped_bytes);
        if (storage != nullptr)
            capacity = (huge_pages_length(mapped_bytes) - sizeof(record_block)) / sizeof(case_record);
    }
    if (storage == nullptr)
        storage = std::malloc(sizeof(record_block) + capacity * sizeof(case_record));
    if (storage == nullptr)
        throw std::bad_alloc();
    record_block* const block = new (storage) record_block{nullptr, 0, capacity};
    (s_last != nullptr ? s_last->next : s_first) = block;
    s_last = block;
    return block;
}

// Where registered units are declared. A run of test cases with consecutive identifiers made from
// consecutive records (or from one record of several cases) is one entry, so that a program's
// cases cost a few entries rather than one each; suites apart.
struct declared_run {
    unit_id first;
    std::size_t count;
    // The records of the run's cases, or null when they share place.
    case_record const* records;
    decoration const* place;
};

struct declarations {
    std::vector<declared_run> cases;
    std::unordered_map<unit_id, decoration const*> suites;
};

declarations& s_declarations() {
    static declarations all;
    return all;
}

// Extends the last run with case id, made from record (or declared at place); false when the case
// does not continue it.
bool extend_last_run(unit_id id, case_record const* record, decoration const* place) {
    std::vector<declared_run>& runs = s_declarations().cases;
    if (runs.empty())
        return false;
    declared_run& last = runs.back();
    bool const continues = last.first + last.count == id &&
                           (record != nullptr ? last.records != nullptr && last.records + last.count == record
                                              : last.records == nullptr && last.place == place);
    if (continues)
        ++last.count;
    return continues;
}

} // namespace case_records

case_registration::case_registration(char const* unit_name, registration const* enclosing,
                                     decoration const* unit_decorations, void (*case_run)(), char const* file,
                                     unsigned long line) {
    using namespace case_records;
    record_block* block = s_last;
    if (block == nullptr || block->used == block->capacity)
        block = add_block();
    new (block->records() + block->used)
        case_record{unit_name, enclosing, unit_decorations, case_run, file, line};
    ++block->used;
    ++s_count;
}

std::size_t case_record_count() { return case_records::s_count; }

case_record const* case_record_reader::next() {
    using case_records::record_block;
    record_block* block = static_cast<record_block*>(const_cast<void*>(block_));
    if (block == nullptr) {
        block = case_records::s_first;
        at_ = 0;
    }
    if (block != nullptr && at_ == block->used && block->next != nullptr) {
        block = block->next;
        at_ = 0;
    }
    block_ = block;
    return block != nullptr && at_ < block->used ? block->records() + at_++ : nullptr;
}

void declare_case(unit_id id, case_record const& record) {
    if (!case_records::extend_last_run(id, &record, nullptr))
        case_records::s_declarations().cases.push_back({id, 1, &record, nullptr});
}

void declare_unit(unit_id id, decoration const& place) {
    if (!is_test_case_id(id))
        case_records::s_declarations().suites.emplace(id, &place);
    else if (!case_records::extend_last_run(id, nullptr, &place))
        case_records::s_declarations().cases.push_back({id, 1, nullptr, &place});
}

bool declaration_of(unit_id id, char const*& file, std::size_t& line) {
    case_records::declarations const& all = case_records::s_declarations();
    if (!is_test_case_id(id)) {
        auto const found = all.suites.find(id);
        if (found == all.suites.end())
            return false;
        file = found->second->text;
        line = found->second->number;
        return true;
    }
    auto const after = std::upper_bound(
        all.cases.begin(), all.cases.end(), id,
        [](unit_id wanted, case_records::declared_run const& run) { return wanted < run.first; });
    if (after == all.cases.begin())
        return false;
    case_records::declared_run const& run = *(after - 1);
    if (id - run.first >= run.count)
        return false;
    if (run.records != nullptr) {
        file = run.records[id - run.first].file;
        line = run.records[id - run.first].line;
    } else {
        file = run.place->text;
        line = run.place->number;
    }
    return true;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
