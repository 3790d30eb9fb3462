// No include guard: every header a test program names includes it first, so that
// ORVEL_TEST_DECOMPOSE defined after the first of them, which would change nothing, is an error
// at the next.
#if defined(ORVEL_TT_DECOMPOSE_GUARD_SEEN) && defined(ORVEL_TEST_DECOMPOSE) &&                               \
    !defined(ORVEL_TT_DECOMPOSE_WAS_ON)
#error                                                                                                       \
    "ORVEL_TEST_DECOMPOSE is defined after <orvel/test.hpp> was included: define it before, or use ORVEL_EXPECT"
#endif
#if !defined(ORVEL_TT_DECOMPOSE_GUARD_SEEN)
#define ORVEL_TT_DECOMPOSE_GUARD_SEEN
#if defined(ORVEL_TEST_DECOMPOSE)
#define ORVEL_TT_DECOMPOSE_WAS_ON
#endif
#endif
