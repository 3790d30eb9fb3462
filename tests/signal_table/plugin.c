/* A plug-in that sets SIGSEGV back to its default action through the C library it is bound to:
   the program's when opened with RTLD_DEEPBIND, a copy of its own when opened with dlmopen. It is
   C, built without the sanitizers, so that it loads into a namespace of its own too. */
#include <signal.h>
#include <string.h>

void plugin_reset_segv(void) {
    struct sigaction reset;
    memset(&reset, 0, sizeof reset);
    reset.sa_handler = SIG_DFL;
    sigemptyset(&reset.sa_mask);
    sigaction(SIGSEGV, &reset, 0);
}
