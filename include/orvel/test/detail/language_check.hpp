#ifndef ORVEL_TEST_DETAIL_LANGUAGE_CHECK_HPP
#define ORVEL_TEST_DETAIL_LANGUAGE_CHECK_HPP

// The library is written in C++17. Compiled as an older language it would fail in dozens of places
// inside its headers; the headers that a test program includes check the language first and skip
// their contents when it is too old, so that the compiler shows this one message instead.
#if defined(_MSVC_LANG) && _MSVC_LANG > __cplusplus
#define ORVEL_TEST_LANGUAGE_VERSION _MSVC_LANG
#else
#define ORVEL_TEST_LANGUAGE_VERSION __cplusplus
#endif

#if ORVEL_TEST_LANGUAGE_VERSION >= 201703L
#define ORVEL_TEST_LANGUAGE_SUPPORTED 1
#else
#define ORVEL_TEST_LANGUAGE_SUPPORTED 0
#error "Orvel.Test requires C++17 or later: compile with -std=c++17 or link the target orvel::test"
#endif

#endif
