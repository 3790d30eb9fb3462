// Replaces the global operator new and delete to count the heap allocations of the program, so that
// a test can show that a stretch of code makes none. The replacements are defined here: include this
// header from exactly one source file of an executable.
#ifndef ORVEL_TEST_TESTS_SUPPORT_ALLOCATION_COUNTER_HPP
#define ORVEL_TEST_TESTS_SUPPORT_ALLOCATION_COUNTER_HPP

#include <cstddef>
#include <cstdlib>
#include <new>

namespace test_support {

// The allocations made through operator new since the program started, and the blocks given back
// through operator delete.
inline unsigned long allocation_count = 0;
inline unsigned long deallocation_count = 0;

} // namespace test_support

// All kept out of line: inlined, a new or delete expression would pair malloc with operator delete
// or operator new with free, which the optimiser's mismatched-new-delete check rejects.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++test_support::allocation_count;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
    test_support::deallocation_count += p != nullptr;
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    test_support::deallocation_count += p != nullptr;
    std::free(p);
}

#endif
