#ifndef ORVEL_TEST_IMPL_COLOR_IPP
#define ORVEL_TEST_IMPL_COLOR_IPP

#include <orvel/test/detail/color.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <cstdlib>
#include <iostream>

#include <unistd.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {

bool colors_stream(std::ostream const& os) {
    switch (runtime_config::color()) {
    case runtime_config::color_choice::always:
        return true;
    case runtime_config::color_choice::never:
        return false;
    case runtime_config::color_choice::automatic:
        break;
    }
    char const* const no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0')
        return false;
    if (&os == &std::cout)
        return isatty(STDOUT_FILENO) == 1;
    if (&os == &std::cerr || &os == &std::clog)
        return isatty(STDERR_FILENO) == 1;
    return false;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
