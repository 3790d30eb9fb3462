// lexical_cast<unsigned int> over arbitrary text: it must give the number exactly when the whole
// text is one decimal number of the unsigned extraction (an optional sign, digits, a magnitude
// that fits), and otherwise throw bad_lexical_cast with its fixed text; never anything else.
#include "fuzz_support.hpp"

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/lexical_cast.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct reading {
    bool accepted;
    unsigned int value;
};

// The unsigned extraction of the C++ library: a leading '-' negates the magnitude modulo 2^N.
reading reference_reading(std::string const& text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size())
        return {false, 0};
    unsigned long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return {false, 0};
        magnitude = magnitude * 10 + static_cast<unsigned>(text[at] - '0');
        if (magnitude > UINT_MAX)
            return {false, 0};
    }
    auto const value = static_cast<unsigned int>(magnitude);
    return {true, negative ? 0u - value : value};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const text(reinterpret_cast<char const*>(data), size);
    reading const expected = reference_reading(text);
    orvel::unit_test::const_string const view(text.data(), text.size());
    try {
        unsigned int const value = orvel::lexical_cast<unsigned int>(view);
        FUZZ_CHECK(expected.accepted,
                   "accepted \"" + orvel_fuzz::visible(text) + "\" as " + std::to_string(value));
        FUZZ_CHECK(value == expected.value,
                   "\"" + orvel_fuzz::visible(text) + "\" read as " + std::to_string(value));
    } catch (orvel::bad_lexical_cast const& e) {
        FUZZ_CHECK(!expected.accepted, "refused \"" + orvel_fuzz::visible(text) + "\"");
        FUZZ_CHECK(std::strcmp(e.what(),
                               "bad lexical cast: source type value could not be interpreted as target") == 0,
                   e.what());
    }
    return 0;
}
