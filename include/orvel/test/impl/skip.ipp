#ifndef ORVEL_TEST_IMPL_SKIP_IPP
#define ORVEL_TEST_IMPL_SKIP_IPP

#include <orvel/test/skip.hpp>

#include <orvel/test/execution_monitor.hpp>

#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace skipping {

// The skip of the case running on this thread: the texts are copied, since a reason may be built
// for the call.
struct skip_state {
    bool requested = false;
    std::string reason;
    std::string file;
    ut_detail::skip_request request{};
};

skip_state& s_skip_impl() {
    thread_local skip_state state;
    return state;
}

} // namespace skipping

void skip_running_case(const_string reason, char const* file, std::size_t line) {
    skipping::skip_state& s = skipping::s_skip_impl();
    s.reason.assign(reason.begin(), reason.end());
    s.file = file ? file : "";
    s.request = {s.reason, s.file, static_cast<unsigned long>(line)};
    s.requested = true;
    throw execution_aborted();
}

skip_request const* requested_skip() {
    skipping::skip_state const& s = skipping::s_skip_impl();
    return s.requested ? &s.request : nullptr;
}

void forget_skip() { skipping::s_skip_impl().requested = false; }

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
