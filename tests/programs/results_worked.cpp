// test_main with one passing and one failing check, returning 0: with the adapter's check and the
// collector's own, the one test case ends with 3 passed and 1 failed assertions. Given the
// argument "pass" it makes no check, so the case passes with those two passed assertions alone.
#include <orvel/test.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstring>

namespace {

void check(bool holds, char const* expression, std::size_t line) {
    orvel::wrap_stringstream description;
    description << expression;
    orvel::test_tools::tt_detail::check_impl(holds, description, "results_worked.cpp", line,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

} // namespace

int test_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "pass") == 0)
        return 0;
    check(2 * 2 == 4, "2 * 2 == 4", __LINE__);
    check(2 * 2 == 5, "2 * 2 == 5", __LINE__);
    return 0;
}
