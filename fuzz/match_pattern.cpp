// output_test_stream over arbitrary outputs and pattern files, in match and in save mode, with a
// file that exists, one that cannot be opened and none at all. A reference reading of the pattern
// file says what every match_pattern must return, down to the text of its message, and what a
// save-mode stream must leave in the file.
#include "fuzz_support.hpp"

#include <orvel/test/framework.hpp>
#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int test_main(int, char**) { return 0; }

namespace {

using orvel::test_tools::output_test_stream;
using orvel::test_tools::predicate_result;

std::string const& pattern_path() {
    static std::string const path = "/tmp/orvel-fuzz-pattern-" + std::to_string(getpid());
    return path;
}

// The pattern file as match_pattern must read it: one character at a time, carriage returns
// skipped, and once the end is reached, never anything again.
class reference_pattern {
public:
    explicit reference_pattern(std::string content, bool open)
        : content_(std::move(content)), failed_(!open) {}

    // The next character that is not a carriage return; false at the end.
    bool next(char& c) {
        while (!failed_) {
            if (at_ == content_.size()) {
                failed_ = true;
                break;
            }
            c = content_[at_++];
            if (c != '\r')
                return true;
        }
        return false;
    }

    void skip(std::size_t count) {
        if (failed_)
            return;
        at_ += std::min(count, content_.size() - at_);
    }

    bool match(std::string const& captured, std::string& message) {
        message.clear();
        for (std::size_t i = 0; i < captured.size(); ++i) {
            char c = 0;
            bool const read = next(c);
            if (read && c == captured[i])
                continue;
            std::size_t const n = std::min<std::size_t>(5, captured.size() - i);
            message =
                "Mismatch at position " + std::to_string(i) + "\n..." + captured.substr(i, n) + "...\n...";
            message += read ? std::string(1, c) : std::string("<end of pattern file>");
            for (std::size_t k = 1; k < n && next(c); ++k)
                message += c;
            message += "...";
            skip(captured.size() - i - n);
            return false;
        }
        return true;
    }

private:
    std::string content_;
    std::size_t at_ = 0;
    bool failed_;
};

std::string message_of(predicate_result const& result) {
    return result.message_stream() != nullptr ? result.message_stream()->text() : std::string();
}

std::string file_content(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

namespace {

void match_one(std::uint8_t const* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    bool const match_mode = in.ConsumeBool();
    int const file_kind = in.ConsumeIntegralInRange<int>(0, 7);
    std::string const pattern = in.ConsumeRandomLengthString(256);
    std::string name;
    bool open = true;
    if (file_kind == 0) {
        open = false;
    } else if (file_kind == 1) {
        name = pattern_path() + "-missing/pattern";
        open = false;
    } else {
        name = pattern_path();
        std::ofstream(name, std::ios::binary | std::ios::trunc) << pattern;
    }

    reference_pattern reference(match_mode ? pattern : std::string(), open);
    std::string saved;
    {
        output_test_stream stream(orvel::unit_test::const_string(name.data(), name.size()), match_mode);
        std::string produced;
        while (in.remaining_bytes() > 0) {
            if (in.ConsumeIntegralInRange<int>(0, 2) != 0) {
                std::string const text = in.ConsumeRandomLengthString(64);
                stream << text;
                produced += text;
                continue;
            }
            bool const clear_after = in.ConsumeBool();
            predicate_result const result = stream.match_pattern(clear_after);
            std::string const actual_message = message_of(result);
            if (!open) {
                FUZZ_CHECK(!result.holds() && actual_message == "I/O failure", actual_message);
            } else if (!match_mode) {
                saved += produced;
                FUZZ_CHECK(result.holds() && !result.has_message(), actual_message);
            } else {
                std::string expected_message;
                bool const expected = reference.match(produced, expected_message);
                FUZZ_CHECK(result.holds() == expected, "output: " + orvel_fuzz::visible(produced));
                FUZZ_CHECK(actual_message == expected_message,
                           "expected: " + orvel_fuzz::visible(expected_message) +
                               "\nactual: " + orvel_fuzz::visible(actual_message));
            }
            if (clear_after)
                produced.clear();
            FUZZ_CHECK(stream.length() == produced.size(), "");
        }
    }
    if (open && !match_mode)
        FUZZ_CHECK(file_content(name) == saved, "saved: " + orvel_fuzz::visible(saved));
}

struct fuzz_input {
    std::uint8_t const* data;
    std::size_t size;
};

fuzz_input s_input;

void match_current_input() {
    try {
        match_one(s_input.data, s_input.size);
    } catch (...) {
        FUZZ_CHECK(false, "an exception escaped");
    }
}

} // namespace

// The stream reports a pattern file it cannot open as a warning, which counts for a test case: each
// input runs as the body of one test case. The framework is never initialised, so signals are not
// caught and a failed FUZZ_CHECK still ends the fuzzer; an escaping exception would be caught and
// reported as an error of the case, so the body lets none escape.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace orvel::unit_test;
    static orvel_fuzz::null_stream discarded;
    static test_case* const matching =
        new test_case("match_pattern", callback0<ut_detail::unused>(match_current_input));
    unit_test_log.set_stream(discarded);
    s_input = {data, size};
    framework::run(matching, false);
    return 0;
}
