// A library that takes 16 bytes of the C library's static-TLS reserve when it is loaded: the
// plug-in host loads copies of it until the reserve is used up.
thread_local char hog_bytes[16] __attribute__((tls_model("initial-exec")));

extern "C" __attribute__((visibility("default"))) char* static_tls_hog() { return hog_bytes; }
