/*
 * Supplies the platform, compiler and standard library names as string literals, and streams the
 * library version. The preprocessor leaves one return in each name function, taken from the first
 * macro that matches, or a fallback text if none does. The helper macros are undefined at the end,
 * so including files cannot use them.
 */
#ifndef ORVEL_TEST_DETAIL_BUILD_INFO_HPP
#define ORVEL_TEST_DETAIL_BUILD_INFO_HPP

// The names of the platform, compiler and standard library the library was built with, shared by
// the log formatters. They come from the compiler's predefined macros.

#include <orvel/test/version.hpp>

#include <cstddef>
#include <ostream>

#define ORVEL_TEST_BUILD_INFO_STR2(x) #x
// The extra level expands the argument before it is quoted: if __GNUC__ is 13, the result is "13"
// and not "__GNUC__".
#define ORVEL_TEST_BUILD_INFO_STR(x) ORVEL_TEST_BUILD_INFO_STR2(x)

namespace orvel {
namespace unit_test {
namespace ut_detail {

inline char const* build_platform_name() {
#if defined(__linux__)
    return "linux";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__FreeBSD__)
    return "FreeBSD";
#elif defined(__NetBSD__)
    return "NetBSD";
#elif defined(__OpenBSD__)
    return "OpenBSD";
#elif defined(_WIN32)
    return "Win32";
#elif defined(__unix__)
    // Tested last because the systems above may define __unix__ as well.
    return "unix";
#else
    return "unknown platform";
#endif
}

// Clang is tested first, since it also defines __GNUC__.
inline char const* build_compiler_name() {
#if defined(__clang__)
    return "Clang version " ORVEL_TEST_BUILD_INFO_STR(__clang_major__) "." ORVEL_TEST_BUILD_INFO_STR(
        __clang_minor__) "." ORVEL_TEST_BUILD_INFO_STR(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "GNU C++ version " ORVEL_TEST_BUILD_INFO_STR(__GNUC__) "." ORVEL_TEST_BUILD_INFO_STR(
        __GNUC_MINOR__) "." ORVEL_TEST_BUILD_INFO_STR(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    return "Microsoft Visual C++ version " ORVEL_TEST_BUILD_INFO_STR(_MSC_VER);
#else
    return "unknown compiler";
#endif
}

// These macros come from the standard library's own headers, so one must be included before this
// point.
inline char const* build_stl_name() {
#if defined(_LIBCPP_VERSION)
    return "libc++ version " ORVEL_TEST_BUILD_INFO_STR(_LIBCPP_VERSION);
#elif defined(__GLIBCXX__)
    return "GNU libstdc++ version " ORVEL_TEST_BUILD_INFO_STR(__GLIBCXX__);
#elif defined(_MSVC_STL_VERSION)
    return "Microsoft STL version " ORVEL_TEST_BUILD_INFO_STR(_MSVC_STL_VERSION);
#else
    return "unknown standard library";
#endif
}

// The library's own version as major.minor.patch.
inline void write_library_version(std::ostream& os) {
    os << ORVEL_TEST_VERSION_MAJOR << '.' << ORVEL_TEST_VERSION_MINOR << '.' << ORVEL_TEST_VERSION_PATCH;
}

} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#undef ORVEL_TEST_BUILD_INFO_STR
#undef ORVEL_TEST_BUILD_INFO_STR2

#endif
