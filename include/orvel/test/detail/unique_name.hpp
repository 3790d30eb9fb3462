#ifndef ORVEL_TEST_DETAIL_UNIQUE_NAME_HPP
#define ORVEL_TEST_DETAIL_UNIQUE_NAME_HPP

// A name made of `prefix` and a number that no other use in the translation unit shares, for the
// objects and types the macros declare.
#define ORVEL_TEST_JOIN_(a, b) ORVEL_TEST_JOIN_I_(a, b)
#define ORVEL_TEST_JOIN_I_(a, b) a##b
#ifdef __COUNTER__
#define ORVEL_TEST_UNIQUE_(prefix) ORVEL_TEST_JOIN_(prefix, __COUNTER__)
#else
#define ORVEL_TEST_UNIQUE_(prefix) ORVEL_TEST_JOIN_(prefix, __LINE__)
#endif

#endif
