// Linked into every in-process test. The library refers to init_unit_test_suite (always, when it
// is a shared library), and the library's adapter that defines it calls test_main; GoogleTest
// supplies main, so neither is ever called here. This weak definition satisfies the reference for
// a test that defines no hook of its own and gives way to one that does.
int test_main(int, char**) __attribute__((weak));

int test_main(int, char**) { return 1; }
