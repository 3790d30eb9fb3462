#ifndef ORVEL_TEST_DETAIL_MADE_CASES_HPP
#define ORVEL_TEST_DETAIL_MADE_CASES_HPP

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/detail/registration_records.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>
#include <new>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The test cases that the registration records make live in blocks of the registry's rather than
// one allocation each, and a plain case's record waits in the place of its case until the tree is
// built (case_registration puts it there); the framework, which owns every unit, destroys the
// cases through these when it is torn down.

// The number of plain cases recorded so far.
std::size_t case_record_count();

// Reads the records of plain cases in the order they were made, from the first.
class case_record_reader {
public:
    // Null after the last.
    case_record* next() {
        if (at_ == end_ && !next_block())
            return nullptr;
        unsigned char* const record = at_;
        at_ += stride_;
        return std::launder(reinterpret_cast<case_record*>(record));
    }

private:
    // Moves to the records of the next block that has any; false after the last.
    bool next_block();

    void* block_ = nullptr;
    unsigned char* at_ = nullptr;
    unsigned char* end_ = nullptr;
    std::size_t stride_ = 0;
};

// The case of a record, named name, made in the record's place (which the record leaves).
test_case* make_recorded_case(case_record& record, const_string name);

// A test case named name whose body calls run, made in one of the registry's blocks.
test_case* make_case(const_string name, void (*run)());

// The file and line of the plain case id; false for any other unit.
bool made_case_place(unit_id id, char const*& file, std::size_t& line);

// Destroys tc in place when the registry made it; false (and nothing done) otherwise.
bool destroy_made_case(test_case& tc);

// Frees the registry's blocks, once every case made in them is destroyed.
void release_made_cases();

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
