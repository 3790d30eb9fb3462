#ifndef ORVEL_TEST_IMPL_PARAMETER_HELP_IPP
#define ORVEL_TEST_IMPL_PARAMETER_HELP_IPP

#include <orvel/test/parameter_help.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <ostream>

namespace orvel {
namespace unit_test {
namespace runtime_config {

void write_help(std::ostream& os) {
    os << "Run-time parameters of an Orvel.Test program. Each is given as a command-line option "
          "--name=value\nor as an environment variable; the option wins.\n";
    parameter_description const* const descriptions = parameter_descriptions();
    for (std::size_t i = 0; i < parameter_description_count(); ++i) {
        parameter_description const& d = descriptions[i];
        os << '\n' << d.option;
        if (*d.value_form != '\0')
            os << '=' << d.value_form;
        if (d.variable)
            os << "  or  " << d.variable << '=' << d.value_form;
        os << "\n    " << d.summary << '\n';
        if (*d.accepted != '\0')
            os << "    accepted: " << d.accepted << '\n';
        if (*d.default_text != '\0')
            os << "    default: " << d.default_text << '\n';
    }
    os << "\nUnder Bazel's test runner TEST_SHARD_INDEX, TEST_TOTAL_SHARDS, TEST_SHARD_STATUS_FILE,\n"
          "XML_OUTPUT_FILE and TEST_PREMATURE_EXIT_FILE are read as its protocol defines them.\n";
    os.flush();
}

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
