/* Built as ISO C, where the C library's header makes signal() its System V form, __sysv_signal. */
#include <signal.h>

void iso_c_reset_segv(void) { signal(SIGSEGV, SIG_DFL); }
