// test_main ends by throwing std::runtime_error; with the argument "checkpoint" it first sets a
// checkpoint, which the exception report then names.
#include <orvel/test.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstring>
#include <stdexcept>

int test_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "checkpoint") == 0) {
        orvel::wrap_stringstream message;
        message << "about to read the configuration";
        orvel::test_tools::tt_detail::check_impl(false, message, __FILE__, __LINE__,
                                                 orvel::test_tools::tt_detail::tl_warning,
                                                 orvel::test_tools::tt_detail::ct_checkpoint, 0);
    }
    throw std::runtime_error("configuration file is missing");
}
