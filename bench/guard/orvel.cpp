// Guarded calls through the execution monitor with signal catching on: an empty callable, or with
// BENCH_GUARD=recover one that writes through a null pointer. Heap allocations made while the calls
// run are counted through the replaced global operator new and printed.
#include "bench_support.hpp"

#include <orvel/test.hpp>
#include <orvel/test/callback.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Counts without synchronisation. Only its growth across the measured loop is reported, so
// allocations made earlier during start-up do not matter.
unsigned long g_allocations = 0;

void* counted_allocation(std::size_t size) {
    ++g_allocations;
    // Zero becomes one because malloc(0) may return null, which would be mistaken here for
    // exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

int empty_call() { return 0; }

int null_pointer_write() {
    // Both the pointer and its target are volatile, so the compiler must load the null at run time
    // and perform the store rather than reason either away.
    int volatile* volatile target = nullptr;
    *target = 1;
    return 0;
}

} // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    // Counts for itself instead of calling counted_allocation, whose bad_alloc would terminate the
    // program inside a noexcept function; failure is returned as null.
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
// Replaced together with operator new, since its memory comes from malloc and must go back through
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int test_main(int, char**) {
    long const calls = bench::count(100000);
    char const* mode = std::getenv("BENCH_GUARD");
    bool const recover = mode && std::strcmp(mode, "recover") == 0;
    orvel::unit_test::callback0<int> const body(recover ? &null_pointer_write : &empty_call);

    orvel::execution_monitor monitor;
    long errors = 0;
    unsigned long const allocations_before = g_allocations;
    for (long i = 0; i < calls; ++i) {
        try {
            monitor.execute(body, true, 0);
        } catch (orvel::execution_exception const&) {
            ++errors;
        }
    }
    // Taken before the check below, so that nothing it allocates is included.
    unsigned long const allocations = g_allocations - allocations_before;

    std::printf("guarded calls: %ld\nerrors caught: %ld\nheap allocations: %lu\n", calls, errors,
                allocations);
    ORVEL_CHECK_EQUAL(errors, recover ? calls : 0);
    return 0;
}
