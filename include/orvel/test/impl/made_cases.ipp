#ifndef ORVEL_TEST_IMPL_MADE_CASES_IPP
#define ORVEL_TEST_IMPL_MADE_CASES_IPP

#include <orvel/test/detail/made_cases.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace made_cases {

// A plain or template case that a record makes, with its body, which lasts as long as the program,
// and the place of a plain case's declaration (null for a template case, whose record keeps it).
using case_body = callback0_impl_t<unused, void (*)()>;
struct made_case {
    made_case(const_string name, void (*run)(), char const* declared_file, unsigned long declared_line)
        : body(run), unit(name, callback0<unused>::of_lasting(body)), file(declared_file),
          line(declared_line) {}
    case_body body;
    test_case unit;
    char const* file;
    unsigned long line;
};
static_assert(sizeof(case_record) <= sizeof(made_case), "a slot holds a record until its case is made");

// The made cases, in blocks of many, so that a case costs no allocation of its own and only the
// memory it fills. A plain case's record takes the slot of its case during static initialisation,
// in any translation unit's dynamic initialisation: the list is plain pointers, constant-initialised,
// and a block comes from malloc (or a mapping) rather than from an operator new that the program may
// have replaced with one whose own state is not made yet. The framework destroys the cases when it
// is torn down at exit. A block is this header followed by its slots; the first `records` slots
// held records, and the tree makes their cases in place.
struct alignas(made_case) case_block {
    case_block* next;
    std::size_t records;
    std::size_t used;
    std::size_t capacity;
    // The size of the mapping the block is; 0 for a block from malloc.
    std::size_t mapped;

    unsigned char* slot(std::size_t i) {
        return reinterpret_cast<unsigned char*>(this) + sizeof(case_block) + i * sizeof(made_case);
    }
    // Compared as addresses: p may point into any other object.
    bool holds(void const* p) {
        auto const at = reinterpret_cast<std::uintptr_t>(p);
        auto const first = reinterpret_cast<std::uintptr_t>(slot(0));
        return at >= first && at - first < used * sizeof(made_case);
    }
};
case_block* s_first_block = nullptr;
case_block* s_last_block = nullptr;
std::size_t s_records = 0;
// The block of the case destroyed last: the framework destroys its units in identifier order, in
// which the cases of one block follow each other.
case_block* s_block_hint = nullptr;

// A program of a few cases fills part of one small block. A later block is a mapping: the slots of
// a few hundred cases in ordinary pages, then 2 MiB of whole huge pages, which the kernel may back
// with one page each. A program of many cases is bound by the first touches of their memory, one
// fault per 4 KiB otherwise; one of a few hundred never touches the huge page. Blocks from malloc
// when no mapping can be made.
constexpr std::size_t first_capacity = 128;
constexpr std::size_t later_capacity = 1024;
constexpr std::size_t lead_capacity = 128;
constexpr std::size_t page = 4096;
constexpr std::size_t huge_page = std::size_t(2) << 20;
constexpr std::size_t lead_bytes =
    (sizeof(case_block) + lead_capacity * sizeof(made_case) + page - 1) / page * page;
constexpr std::size_t mapped_bytes = lead_bytes + huge_page;

// lead_bytes of ordinary pages, then a huge page, aligned and advised; null when no mapping could
// be made.
void* map_block() {
    void* const mapped =
        ::mmap(nullptr, mapped_bytes + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // A mapping one huge page longer holds an aligned one after the lead; what lies around them
    // goes back.
    auto const address = reinterpret_cast<std::uintptr_t>(mapped);
    std::size_t const before = static_cast<std::size_t>(
        (address + lead_bytes + huge_page - 1) / huge_page * huge_page - lead_bytes - address);
    char* const start = static_cast<char*>(mapped) + before;
    if (before != 0)
        ::munmap(mapped, before);
    ::munmap(start + mapped_bytes, huge_page - before);
#ifdef MADV_HUGEPAGE
    ::madvise(start + lead_bytes, huge_page, MADV_HUGEPAGE);
#endif
    return start;
}

case_block* add_block() {
    std::size_t capacity = first_capacity;
    std::size_t mapped = 0;
    void* storage = nullptr;
    if (s_first_block != nullptr && (storage = map_block()) != nullptr) {
        mapped = mapped_bytes;
        capacity = (mapped_bytes - sizeof(case_block)) / sizeof(made_case);
    } else {
        if (s_first_block != nullptr)
            capacity = later_capacity;
        storage = std::malloc(sizeof(case_block) + capacity * sizeof(made_case));
        if (storage == nullptr)
            throw std::bad_alloc();
    }
    case_block* const block = new (storage) case_block{nullptr, 0, 0, capacity, mapped};
    (s_last_block != nullptr ? s_last_block->next : s_first_block) = block;
    s_last_block = block;
    return block;
}

unsigned char* next_slot() {
    case_block* block = s_last_block;
    if (block == nullptr || block->used == block->capacity)
        block = add_block();
    return block->slot(block->used++);
}

// Where the plain cases are declared: a run of cases with consecutive identifiers made in
// consecutive slots is one entry, so that the cases of a program cost a few entries.
struct declared_run {
    unit_id first;
    std::size_t count;
    unsigned char const* first_slot;

    made_case const& at(unit_id id) const {
        return *std::launder(
            reinterpret_cast<made_case const*>(first_slot + (id - first) * sizeof(made_case)));
    }
};
std::vector<declared_run>& s_runs() {
    static std::vector<declared_run> runs;
    return runs;
}
// The run the next case may extend, after those of the list.
declared_run s_last_run = {0, 0, nullptr};

// Ends the last run and begins one with made.
void declare_apart(made_case const& made) {
    if (s_last_run.count != 0)
        s_runs().push_back(s_last_run);
    s_last_run = {made.unit.identifier, 1, reinterpret_cast<unsigned char const*>(&made)};
}

inline void declare(made_case const& made) {
    declared_run& last = s_last_run;
    if (last.count != 0 && last.first + last.count == made.unit.identifier &&
        last.first_slot + last.count * sizeof(made_case) == reinterpret_cast<unsigned char const*>(&made))
        ++last.count;
    else
        declare_apart(made);
}

declared_run const* run_of(unit_id id) {
    declared_run const& last = s_last_run;
    if (last.count != 0 && id >= last.first)
        return id - last.first < last.count ? &last : nullptr;
    // The runs are in the order of their identifiers, which only grow.
    std::vector<declared_run> const& runs = s_runs();
    auto const after =
        std::upper_bound(runs.begin(), runs.end(), id,
                         [](unit_id wanted, declared_run const& run) { return wanted < run.first; });
    if (after == runs.begin() || id - (after - 1)->first >= (after - 1)->count)
        return nullptr;
    return &*(after - 1);
}

} // namespace made_cases

// The record takes the slot of its case.
case_registration::case_registration(char const* unit_name, std::size_t name_length,
                                     registration const* enclosing, decoration const* unit_decorations,
                                     void (*case_run)(), char const* file, unsigned long line) {
    new (made_cases::next_slot())
        case_record{unit_name, name_length, enclosing, unit_decorations, case_run, file, line};
    ++made_cases::s_last_block->records;
    ++made_cases::s_records;
}

std::size_t case_record_count() { return made_cases::s_records; }

bool case_record_reader::next_block() {
    auto* block = static_cast<made_cases::case_block*>(block_);
    for (block = block == nullptr ? made_cases::s_first_block : block->next; block != nullptr;
         block = block->next)
        if (block->records != 0)
            break;
    if (block == nullptr)
        return false;
    block_ = block;
    at_ = block->slot(0);
    end_ = block->slot(block->records);
    stride_ = sizeof(made_cases::made_case);
    return true;
}

test_case* make_recorded_case(case_record& record, const_string name) {
    void (*const run)() = record.run;
    char const* const file = record.file;
    unsigned long const line = record.line;
    record.~case_record();
    made_cases::made_case* const made = new (&record) made_cases::made_case(name, run, file, line);
    made_cases::declare(*made);
    return &made->unit;
}

test_case* make_case(const_string name, void (*run)()) {
    return &(new (made_cases::next_slot()) made_cases::made_case(name, run, nullptr, 0))->unit;
}

bool made_case_place(unit_id id, char const*& file, std::size_t& line) {
    made_cases::declared_run const* const run = made_cases::run_of(id);
    if (run == nullptr)
        return false;
    file = run->at(id).file;
    line = run->at(id).line;
    return true;
}

bool destroy_made_case(test_case& tc) {
    using made_cases::case_block;
    case_block* block = made_cases::s_block_hint;
    if (block == nullptr || !block->holds(&tc))
        for (block = made_cases::s_first_block; block != nullptr && !block->holds(&tc); block = block->next) {
        }
    if (block == nullptr)
        return false;
    made_cases::s_block_hint = block;
    auto const at = reinterpret_cast<std::uintptr_t>(&tc) - reinterpret_cast<std::uintptr_t>(block->slot(0));
    std::launder(reinterpret_cast<made_cases::made_case*>(block->slot(at / sizeof(made_cases::made_case))))
        ->~made_case();
    return true;
}

void release_made_cases() {
    while (made_cases::case_block* const block = made_cases::s_first_block) {
        made_cases::s_first_block = block->next;
        if (block->mapped != 0)
            ::munmap(block, block->mapped);
        else
            std::free(block);
    }
    made_cases::s_last_block = nullptr;
    made_cases::s_block_hint = nullptr;
    made_cases::s_records = 0;
    made_cases::s_last_run = {0, 0, nullptr};
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
