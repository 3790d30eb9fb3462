// Header-only use: the whole library is compiled here, in one translation unit of the program.
#include <orvel/test/included.hpp>
