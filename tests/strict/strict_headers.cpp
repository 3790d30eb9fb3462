// Compiled with stricter warnings than the library's own build (see tests/CMakeLists.txt): a test
// program's own warning flags apply to every public header and, in header-only use, to every
// implementation file, so none of them may warn there.
#include <orvel/test.hpp>
#include <orvel/test/data.hpp>
#include <orvel/test/included.hpp>
#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

int test_main(int, char**) {
    long const answer = 42;
    ORVEL_CHECK_EQUAL(answer, 42L);
    ORVEL_CHECK_CLOSE(1.0, 1.0, 0.1);
    ORVEL_CHECK_MESSAGE(answer > 0, "answer is " << answer);
    ORVEL_SUBCASE("a subcase") { ORVEL_CHECK(answer != 0); }
    return 0;
}

ORVEL_TEST_CASE("a string-named case") { ORVEL_SKIP_IF(false, "never"); }
ORVEL_TEST_CASE_DATA(product_case, sample, orvel::data::product({1, 2}, {3L})) {
    ORVEL_CHECK(sample.first < sample.second);
}
