// Checks the word report against a pattern file that holds the expected output of every check
// in order. Run it with the pattern file's name as its argument; with --save_pattern=yes it
// records the file instead of comparing (review the recorded file before checking it in):
//   word_report_test word_report.pattern --save_pattern=yes
#include "word_report.hpp"

#include <orvel/test.hpp>
#include <orvel/test/output_test_stream.hpp>

int test_main(int argc, char** argv) {
    ORVEL_REQUIRE_MESSAGE(argc == 2, "usage: word_report_test PATTERN_FILE [--save_pattern=yes]");
    bool const matching = !orvel::unit_test::runtime_config::save_pattern();
    orvel::test_tools::output_test_stream out(argv[1], matching);

    word_report::write(out, "the cat and the hat");
    ORVEL_CHECK(out.match_pattern());

    word_report::write(out, "one line\n  and another   line\n\n");
    ORVEL_CHECK(out.match_pattern());

    word_report::write(out, "");
    ORVEL_CHECK(out.match_pattern());

    // Short outputs are as easily checked in place.
    word_report::write(out, "solo");
    ORVEL_CHECK(out.is_equal("1 solo\nwords: 1\n"));
    return 0;
}
