#ifndef ORVEL_TEST_DETAIL_ENDED_CONTEXT_HPP
#define ORVEL_TEST_DETAIL_ENDED_CONTEXT_HPP

// The ORVEL_CONTEXT scopes that were open where an exception, a signal or a time-out ended the
// running test case, kept for the log's report of it. An exception leaves its scopes by unwinding,
// and each keeps its text as it ends; a signal or a time-out leaves them by a jump, just before
// which the execution monitor asks for their texts. Each thread keeps its own.

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {

class context_scope;

// The kept lines, outermost first, when they were kept for where the calling thread is now, with
// open the scope `still_open` (the innermost scope that the exception did not leave); 0 otherwise.
std::size_t ended_context_count(context_scope const* still_open);
const_string ended_context_line(std::size_t index);

// The texts of the calling thread's open scopes, outermost first, one after another in `texts`,
// with where each ends in `ends` (both emptied first). The scopes' expressions run here, which may
// log and check: the caller holds no lock of the log.
void render_open_context(std::string& texts, std::vector<std::size_t>& ends);

// Drops what was kept (a test case starts or ends).
void forget_ended_context();

// Called by the execution monitor just before it leaves a test body by a jump: keeps the texts of
// every scope open on the calling thread (a fault while a text is made leaves that one out).
void prepare_jump_out_of_body() noexcept;

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
