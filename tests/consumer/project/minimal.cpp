// The smallest test program: it calls nothing of the library itself.
int test_main(int, char**) { return 0; }
