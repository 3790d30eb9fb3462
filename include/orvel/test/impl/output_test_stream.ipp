#ifndef ORVEL_TEST_IMPL_OUTPUT_TEST_STREAM_IPP
#define ORVEL_TEST_IMPL_OUTPUT_TEST_STREAM_IPP

#include <orvel/test/detail/fixed_places.hpp>
#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <algorithm>
#include <fstream>
#include <string>

namespace orvel {
namespace test_tools {

struct output_test_stream::pattern_state {
    std::fstream pattern_file;
    bool matching = true;
    std::string captured_text;
};

namespace tt_detail {
namespace output_stream {

// The place the pattern file's warning is reported at: a fixed text, the same wherever the
// library was built.
constexpr char const* warning_file =
    unit_test::ut_detail::fixed_place_of(unit_test::ut_detail::fixed_place::pattern_file_warning).file;
constexpr std::size_t warning_line =
    unit_test::ut_detail::fixed_place_of(unit_test::ut_detail::fixed_place::pattern_file_warning).line;

// Shown in a mismatch message in place of the pattern character when the file had none left.
char const end_marker[] = "<end of pattern file>";

// The next pattern character; carriage returns in the pattern file are skipped.
char next_pattern_char(std::fstream& file) {
    char c = static_cast<char>(file.get());
    while (c == '\r' && !file.fail() && !file.eof())
        c = static_cast<char>(file.get());
    return c;
}

bool file_usable(std::fstream const& file) { return !file.fail() && !file.eof(); }

predicate_result content_result(bool holds, std::string const& captured) {
    predicate_result result(holds);
    if (!holds)
        result.message() << "Output content: \"" << captured << '"';
    return result;
}

} // namespace output_stream
} // namespace tt_detail

output_test_stream::output_test_stream(unit_test::const_string pattern_name, bool match_mode)
    : std::ostringstream(std::ios_base::out), state_(new pattern_state) {
    if (!pattern_name.is_empty()) {
        std::string const name = pattern_name.to_string<std::string>();
        state_->pattern_file.open(name, match_mode ? std::ios_base::in | std::ios_base::binary
                                                   : std::ios_base::out | std::ios_base::trunc |
                                                         std::ios_base::binary);
        if (!state_->pattern_file.is_open())
            state_->pattern_file.setstate(std::ios_base::failbit);
        wrap_stringstream description;
        description << "Couldn't open pattern file " << name << " for "
                    << (match_mode ? "reading" : "writing");
        tt_detail::check_impl(predicate_result(state_->pattern_file.is_open()), description,
                              unit_test::const_string(tt_detail::output_stream::warning_file),
                              tt_detail::output_stream::warning_line, tt_detail::tl_warning,
                              tt_detail::ct_message_check, 0);
    }
    state_->matching = match_mode;
}

output_test_stream::~output_test_stream() { delete state_; }

predicate_result output_test_stream::is_empty(bool clear_after) {
    sync();
    predicate_result result =
        tt_detail::output_stream::content_result(state_->captured_text.empty(), state_->captured_text);
    if (clear_after)
        flush();
    return result;
}

predicate_result output_test_stream::check_length(std::size_t expected_length, bool clear_after) {
    sync();
    predicate_result result = tt_detail::output_stream::content_result(
        state_->captured_text.size() == expected_length, state_->captured_text);
    if (clear_after)
        flush();
    return result;
}

predicate_result output_test_stream::is_equal(unit_test::const_string expected_text, bool clear_after) {
    sync();
    predicate_result result = tt_detail::output_stream::content_result(
        unit_test::const_string(state_->captured_text) == expected_text, state_->captured_text);
    if (clear_after)
        flush();
    return result;
}

predicate_result output_test_stream::match_pattern(bool clear_after) {
    sync();
    std::fstream& file = state_->pattern_file;
    std::string const& captured = state_->captured_text;
    predicate_result result(true);

    if (!file.is_open()) {
        result = predicate_result(false);
        result.message() << "I/O failure";
    } else if (!state_->matching) {
        file.write(captured.data(), static_cast<std::streamsize>(captured.size()));
        file.flush();
        // A write that did not reach the file must not pass as a recorded pattern.
        if (file.fail()) {
            result = predicate_result(false);
            result.message() << "I/O failure";
        }
    } else {
        for (std::size_t i = 0; i < captured.size(); ++i) {
            char const c = tt_detail::output_stream::next_pattern_char(file);
            if (tt_detail::output_stream::file_usable(file) && c == captured[i])
                continue;

            result = predicate_result(false);
            std::size_t const n = std::min<std::size_t>(5, captured.size() - i);
            wrap_stringstream& message = result.message();
            message << "Mismatch at position " << i << '\n'
                    << "..." << captured.substr(i, n) << "..." << '\n'
                    << "...";
            if (tt_detail::output_stream::file_usable(file))
                message << c;
            else
                message << tt_detail::output_stream::end_marker;
            for (std::size_t k = 1; k < n; ++k) {
                char const next = tt_detail::output_stream::next_pattern_char(file);
                if (!tt_detail::output_stream::file_usable(file))
                    break;
                message << next;
            }
            message << "...";
            file.ignore(static_cast<std::streamsize>(captured.size() - i - n));
            break;
        }
    }

    if (clear_after)
        flush();
    return result;
}

void output_test_stream::flush() {
    state_->captured_text.clear();
    str(std::string());
}

std::size_t output_test_stream::length() {
    sync();
    return state_->captured_text.size();
}

void output_test_stream::sync() { state_->captured_text = str(); }

} // namespace test_tools
} // namespace orvel

#endif
