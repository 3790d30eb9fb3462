#ifndef ORVEL_TEST_OUTPUT_TEST_STREAM_HPP
#define ORVEL_TEST_OUTPUT_TEST_STREAM_HPP

#include <orvel/test/detail/language_check.hpp>
#if ORVEL_TEST_LANGUAGE_SUPPORTED

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/test_tools.hpp>

#include <cstddef>
#include <sstream>

namespace orvel {
namespace test_tools {

// A string stream handed to code under test in place of a real stream, then checked against
// expected text or the next part of a pattern file (which save mode records instead).
class output_test_stream : public std::ostringstream {
public:
    explicit output_test_stream(unit_test::const_string pattern_name = unit_test::const_string(),
                                bool match_mode = true);
    output_test_stream(output_test_stream const&) = delete;
    output_test_stream& operator=(output_test_stream const&) = delete;
    ~output_test_stream() override;

    predicate_result is_empty(bool clear_after = true);
    predicate_result check_length(std::size_t expected_length, bool clear_after = true);
    predicate_result is_equal(unit_test::const_string expected_text, bool clear_after = true);
    predicate_result match_pattern(bool clear_after = true);

    // Empties the stream, so that the next check sees only later output.
    void flush();
    std::size_t length();
    // Takes a copy of everything written since the last flush(); every check begins with it.
    void sync();

private:
    struct pattern_state;

    pattern_state* state_;
};

} // namespace test_tools
} // namespace orvel

#endif // ORVEL_TEST_LANGUAGE_SUPPORTED

#endif
