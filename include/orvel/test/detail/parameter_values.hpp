#ifndef ORVEL_TEST_DETAIL_PARAMETER_VALUES_HPP
#define ORVEL_TEST_DETAIL_PARAMETER_VALUES_HPP

// How the values of the run-time parameters are read, for the files that read them
// (unit_test_parameters, parameter_values) and judge the arguments left (left_arguments).

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <initializer_list>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parameters {

// A parameter's value with where it came from, for the messages about it.
struct given_value {
    const_string text;
    runtime_config::parameter_description const* description;
    bool from_option;

    // "--name=value" or "VARIABLE=value", as the user wrote it; a value longer than a line is cut
    // short after its first 60 bytes.
    std::string as_given() const;
};

// Warns that a parameter's value is unknown and its default applies.
void warn_unknown(given_value const& v);

// Whether text is one of the names, in any letter case.
bool names_one_of(const_string text, std::initializer_list<char const*> names);

// A whole number; false for anything else, including a number too large for the type.
bool read_unsigned(const_string text, unsigned long& number);

// The seed as an unsigned 32-bit number read back as int: values above INT_MAX come out negative.
// A seed that cannot be read ends the setup (setup_error): another order than the one asked for
// could not be reproduced.
int interpret_seed(given_value const& v);

output_format read_format(given_value const& v);
runtime_config::color_choice read_color(given_value const& v);
runtime_config::content_listing read_listing(given_value const& v);

// A whole number, 0 when the value is empty or, with a warning, not a whole number.
unsigned long read_count(given_value const& v);
unsigned int read_time_limit(given_value const& v);

struct repetition {
    unsigned long iterations;
    bool until_failure;
};
// A number of iterations from 1, or until_failure; 1 when the value is empty or, with a warning,
// neither.
repetition read_repeat(given_value const& v);

struct shard {
    unsigned long index;
    unsigned long count;
};
// The shard from --shard or ORVEL_TEST_SHARD ("K/N" with K < N), else from Bazel's
// TEST_SHARD_INDEX and TEST_TOTAL_SHARDS; 0 of 1 when none is given. A shard that cannot be read
// is a setup_error: falling back to running every case would run some cases in several shards.
shard read_sharding(given_value const& v);

// A number of workers, or "auto" for the processors this process may run on; 0 when empty.
unsigned long read_jobs(given_value const& v);

// Forgets what arguments_unread() said, at the start of a new reading of the parameters.
void expect_arguments_read();

} // namespace parameters
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
