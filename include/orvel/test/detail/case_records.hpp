#ifndef ORVEL_TEST_DETAIL_CASE_RECORDS_HPP
#define ORVEL_TEST_DETAIL_CASE_RECORDS_HPP

// The registry's records of plain cases, which their macros hand over during static
// initialisation, and the places where registered units are declared.

#include <orvel/test/detail/registration_records.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>

#include <cstddef>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The number of plain cases recorded so far.
std::size_t case_record_count();

// Reads the records of plain cases in the order they were made, from the first.
class case_record_reader {
public:
    // Null after the last.
    case_record const* next();

private:
    void const* block_ = nullptr;
    std::size_t at_ = 0;
};

// Records that the plain case id was made from record, so that its file and line are found.
void declare_case(unit_id id, case_record const& record);
// Records that the unit id is declared at place (a decoration_place): a suite, or a case made by a
// record of several cases.
void declare_unit(unit_id id, decoration const& place);

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
