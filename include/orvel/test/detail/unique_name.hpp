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

// A number no other use in the translation unit shares, for a macro that names several things
// after it (given to an inner macro, which expands it once).
#ifdef __COUNTER__
#define ORVEL_TEST_ID_ __COUNTER__
#else
#define ORVEL_TEST_ID_ __LINE__
#endif

#endif
