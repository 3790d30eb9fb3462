#ifndef ORVEL_TEST_IMPL_MADE_CASES_IPP
#define ORVEL_TEST_IMPL_MADE_CASES_IPP

#include <orvel/test/detail/made_cases.hpp>

#include <orvel/test/callback.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstddef>
#include <new>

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
// is torn down at exit, after the program's other statics may be gone.
struct case_block {
    static constexpr std::size_t capacity = 128;
    case_block* previous;
    std::size_t used;
    alignas(made_case) unsigned char slots[capacity][sizeof(made_case)];

    bool holds(void const* p) const {
        auto const at = static_cast<unsigned char const*>(p);
        return at >= slots[0] && at < slots[0] + used * sizeof(made_case);
    }
};
case_block* s_last_block = nullptr;
// The block of the case destroyed last: the framework destroys its units in identifier order, in
// which the cases of one block follow each other.
case_block* s_block_hint = nullptr;

} // namespace made_cases

test_case* make_case(const_string name, void (*run)()) {
    using namespace made_cases;
    if (s_last_block == nullptr || s_last_block->used == case_block::capacity) {
        case_block* const fresh = new case_block;
        fresh->previous = s_last_block;
        fresh->used = 0;
        s_last_block = fresh;
    }
    made_case* const made = new (s_last_block->slots[s_last_block->used]) made_case(name, run);
    ++s_last_block->used;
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
    std::size_t const slot = static_cast<std::size_t>(at - block->slots[0]) / sizeof(made_cases::made_case);
    std::launder(reinterpret_cast<made_cases::made_case*>(block->slots[slot]))->~made_case();
    return true;
}

void release_made_cases() {
    while (made_cases::case_block* const block = made_cases::s_last_block) {
        made_cases::s_last_block = block->previous;
        delete block;
    }
    made_cases::s_block_hint = nullptr;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
