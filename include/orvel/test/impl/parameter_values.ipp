#ifndef ORVEL_TEST_IMPL_PARAMETER_VALUES_IPP
#define ORVEL_TEST_IMPL_PARAMETER_VALUES_IPP

#include <orvel/test/detail/parameter_values.hpp>

#include <orvel/test/detail/shortened_text.hpp>
#include <orvel/test/fixed_mapping.hpp>
#include <orvel/test/lexical_cast.hpp>
#include <orvel/test/setup_error.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parameters {

using runtime_config::color_choice;
using runtime_config::content_listing;

std::string given_value::as_given() const {
    return std::string(from_option ? description->option : description->variable) + '=' +
           shortened_text(text);
}

void warn_unknown(given_value const& v) {
    std::cerr << "Orvel.Test warning: unknown value in " << v.as_given()
              << ", the default applies; accepted values: " << v.description->accepted << std::endl;
}

int interpret_seed(given_value const& v) {
    if (v.text.is_empty())
        return 0;
    unsigned int seed = 0;
    try {
        seed = lexical_cast<unsigned int>(v.text);
    } catch (bad_lexical_cast const&) {
        throw setup_error("unknown value in " + v.as_given() +
                          "; accepted values: " + v.description->accepted);
    }
    if (seed <= static_cast<unsigned int>(INT_MAX))
        return static_cast<int>(seed);
    return -static_cast<int>(UINT_MAX - seed) - 1;
}

bool names_one_of(const_string text, std::initializer_list<char const*> names) {
    case_ins_less<char const> const less;
    for (char const* name : names)
        if (!less(text, const_string(name)) && !less(const_string(name), text))
            return true;
    return false;
}

output_format read_format(given_value const& v) {
    fixed_mapping<const_string, output_format, case_ins_less<char const>> const formats(
        output_plain, {{"HRF", output_plain}, {"CLF", output_plain}, {"XML", output_xml}});
    if (!v.text.is_empty() && !names_one_of(v.text, {"HRF", "CLF", "XML"}))
        warn_unknown(v);
    return formats[v.text];
}

color_choice read_color(given_value const& v) {
    if (names_one_of(v.text, {"always"}))
        return color_choice::always;
    if (names_one_of(v.text, {"never"}))
        return color_choice::never;
    if (!v.text.is_empty() && !names_one_of(v.text, {"auto"}))
        warn_unknown(v);
    return color_choice::automatic;
}

content_listing read_listing(given_value const& v) {
    if (v.text.is_empty())
        return content_listing::none;
    if (names_one_of(v.text, {"paths"}))
        return content_listing::paths;
    if (names_one_of(v.text, {"json"}))
        return content_listing::json;
    if (!names_one_of(v.text, {"tree"}))
        warn_unknown(v);
    return content_listing::tree;
}

bool read_unsigned(const_string text, unsigned long& number) {
    if (text.is_empty() || text.size() > 9)
        return false;
    number = 0;
    for (char const c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

unsigned long read_count(given_value const& v) {
    unsigned long number = 0;
    if (v.text.is_empty())
        return 0;
    if (!read_unsigned(v.text, number)) {
        warn_unknown(v);
        return 0;
    }
    return number;
}

repetition read_repeat(given_value const& v) {
    repetition r{1, names_one_of(v.text, {"until_failure"})};
    unsigned long iterations = 0;
    if (v.text.is_empty() || r.until_failure)
        return r;
    if (!read_unsigned(v.text, iterations) || iterations == 0) {
        warn_unknown(v);
        return r;
    }
    r.iterations = iterations;
    return r;
}

unsigned int read_time_limit(given_value const& v) { return static_cast<unsigned int>(read_count(v)); }

// "K/N" with K < N; a shard that cannot be read cannot fall back to running every case, which
// would run some cases in several shards.
shard read_shard_text(const_string text, std::string const& given) {
    if (text.is_empty())
        return {0, 1};
    char const* const slash = std::find(text.begin(), text.end(), '/');
    unsigned long index = 0;
    unsigned long count = 0;
    if (slash == text.end() || !read_unsigned(const_string(text.begin(), slash), index) ||
        !read_unsigned(const_string(slash + 1, text.end()), count) || count == 0 || index >= count)
        throw setup_error("the shard in " + given + " is not K/N with 0 <= K < N");
    return {index, count};
}

shard read_sharding(given_value const& v) {
    if (!v.text.is_empty())
        return read_shard_text(v.text, v.as_given());
    const_string const total(std::getenv("TEST_TOTAL_SHARDS"));
    if (total.is_empty())
        return {0, 1};
    const_string const index(std::getenv("TEST_SHARD_INDEX"));
    std::string const both = index.to_string<std::string>() + "/" + total.to_string<std::string>();
    return read_shard_text(const_string(both), "TEST_SHARD_INDEX=" + index.to_string<std::string>() +
                                                   " TEST_TOTAL_SHARDS=" + total.to_string<std::string>());
}

unsigned long read_jobs(given_value const& v) {
    if (v.text.is_empty())
        return 0;
    if (names_one_of(v.text, {"auto"})) {
        long const processors = sysconf(_SC_NPROCESSORS_ONLN);
        return processors > 0 ? static_cast<unsigned long>(processors) : 1;
    }
    unsigned long jobs = 0;
    if (!read_unsigned(v.text, jobs) || jobs == 0)
        throw setup_error("the number of workers in " + v.as_given() +
                          " is not a whole number above 0 or auto");
    return jobs;
}

} // namespace parameters
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
