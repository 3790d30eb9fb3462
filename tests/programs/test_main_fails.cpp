// One failing check, then test_main returns 1: the adapter's own check fails as well.
#include <orvel/test.hpp>
#include <orvel/test/wrap_stringstream.hpp>

namespace {

int answer() { return 41; }

} // namespace

int test_main(int, char**) {
    orvel::wrap_stringstream description;
    description << "answer() == 42";
    orvel::test_tools::tt_detail::check_impl(answer() == 42, description, __FILE__, __LINE__,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
    return 1;
}
