#ifndef ORVEL_TEST_IMPL_MADE_CASES_IPP
#define ORVEL_TEST_IMPL_MADE_CASES_IPP

#include <orvel/test/detail/made_cases.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstddef>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace made_cases {

// A plain or template case that a record makes, with its body, which lasts as long as the program.
using case_body = callback0_impl_t<unused, void (*)()>;
struct made_case {
    made_case(const_string name, void (*run)())
        : body(run), unit(name, callback0<unused>::of_lasting(body)) {}
    case_body body;
    test_case unit;
};

// The made cases, in blocks of many, so that a case costs no allocation of its own and only the
// memory it fills. Plain pointers, constant-initialised: the framework destroys the cases when it
// is torn down at exit, after the program's other statics may be gone. A block is this header
// followed by its slots.
struct alignas(made_case) case_block {
    case_block* previous;
    std::size_t used;
    std::size_t capacity;
    // The size of the mapping the block is; 0 for a block from operator new.
    std::size_t mapped;

    unsigned char* slots() { return reinterpret_cast<unsigned char*>(this) + sizeof(case_block); }
    // Compared as addresses: p may point into any other object.
    bool holds(void const* p) {
        auto const at = reinterpret_cast<std::uintptr_t>(p);
        auto const first = reinterpret_cast<std::uintptr_t>(slots());
        return at >= first && at - first < used * sizeof(made_case);
    }
};
case_block* s_last_block = nullptr;
// The block of the case destroyed last: the framework destroys its units in identifier order, in
// which the cases of one block follow each other.
case_block* s_block_hint = nullptr;

constexpr std::size_t block_capacity = 128;
// The size of a huge page where the kernel has them, and the least storage worth a mapping of them.
constexpr std::size_t huge_page = std::size_t(2) << 20;
constexpr std::size_t mapping_threshold = huge_page / 2;

case_block* push_block(void* storage, std::size_t capacity, std::size_t mapped) {
    case_block* const block = new (storage) case_block{s_last_block, 0, capacity, mapped};
    s_last_block = block;
    return block;
}

} // namespace made_cases

std::size_t huge_pages_length(std::size_t bytes) {
    return (bytes + made_cases::huge_page - 1) / made_cases::huge_page * made_cases::huge_page;
}

void* map_huge_pages(std::size_t bytes) {
    using made_cases::huge_page;
    std::size_t const length = huge_pages_length(bytes);
    void* const mapped =
        ::mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // A mapping one huge page longer holds an aligned one; what lies around it goes back.
    std::size_t const skip = (huge_page - reinterpret_cast<std::uintptr_t>(mapped) % huge_page) % huge_page;
    char* const aligned = static_cast<char*>(mapped) + skip;
    if (skip != 0)
        ::munmap(mapped, skip);
    ::munmap(aligned + length, huge_page - skip);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, length, MADV_HUGEPAGE);
#endif
    return aligned;
}

void reserve_made_cases(std::size_t count) {
    using namespace made_cases;
    std::size_t const bytes = sizeof(case_block) + count * sizeof(made_case);
    if (bytes < mapping_threshold)
        return;
    std::size_t const length = huge_pages_length(bytes);
    if (void* const storage = map_huge_pages(bytes))
        push_block(storage, (length - sizeof(case_block)) / sizeof(made_case), length);
}

test_case* make_case(const_string name, void (*run)()) {
    using namespace made_cases;
    case_block* block = s_last_block;
    if (block == nullptr || block->used == block->capacity)
        block = push_block(::operator new(sizeof(case_block) + block_capacity * sizeof(made_case)),
                           block_capacity, 0);
    made_case* const made = new (block->slots() + block->used * sizeof(made_case)) made_case(name, run);
    ++block->used;
    return &made->unit;
}

bool destroy_made_case(test_case& tc) {
    using made_cases::case_block;
    case_block* block = made_cases::s_block_hint;
    if (block == nullptr || !block->holds(&tc))
        for (block = made_cases::s_last_block; block != nullptr && !block->holds(&tc);
             block = block->previous) {
        }
    if (block == nullptr)
        return false;
    made_cases::s_block_hint = block;
    auto const at = reinterpret_cast<unsigned char*>(&tc);
    std::size_t const slot = static_cast<std::size_t>(at - block->slots()) / sizeof(made_cases::made_case);
    std::launder(
        reinterpret_cast<made_cases::made_case*>(block->slots() + slot * sizeof(made_cases::made_case)))
        ->~made_case();
    return true;
}

void release_made_cases() {
    while (made_cases::case_block* const block = made_cases::s_last_block) {
        made_cases::s_last_block = block->previous;
        if (block->mapped != 0)
            ::munmap(block, block->mapped);
        else
            ::operator delete(block);
    }
    made_cases::s_block_hint = nullptr;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
