// The usual Catch2 main, in a translation unit of its own.
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>
