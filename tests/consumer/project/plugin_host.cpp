// A host that knows nothing of the test library at build time, as a plug-in runner or a harness
// driven from a scripting language: it loads the shared library of test cases that its first
// argument names with dlopen (a bare name is looked for beside the host), then runs them through
// the entry point that library exports, passing on the rest of its arguments.
//
//   plugin_host [--use-up-static-tls] LIBRARY [ARGUMENT...]
//
// --use-up-static-tls first loads libstatic_tls_hog_1.so, libstatic_tls_hog_2.so, ... (copies of
// a library that takes some of the C library's static-TLS reserve) until one no longer loads, so
// that the library of test cases must do without the reserve.
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace {

int const most_hogs = 64;

bool use_up_static_tls() {
    for (int i = 1; i <= most_hogs; ++i) {
        std::string const name = "libstatic_tls_hog_" + std::to_string(i) + ".so";
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
            std::printf("plugin_host: the static TLS reserve is used up\n");
            return true;
        }
    }
    std::fprintf(stderr, "plugin_host: %d libraries loaded, the static TLS reserve is not used up\n",
                 most_hogs);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--use-up-static-tls") == 0) {
        if (!use_up_static_tls())
            return 2;
        ++first;
    }
    if (first >= argc) {
        std::fputs("usage: plugin_host [--use-up-static-tls] LIBRARY [ARGUMENT...]\n", stderr);
        return 2;
    }
    void* const plugin = dlopen(argv[first], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "plugin_host: %s\n", dlerror());
        return 2;
    }
    using entry = int (*)(int, char**);
    auto const run = reinterpret_cast<entry>(dlsym(plugin, "run_plugin_cases"));
    if (run == nullptr) {
        std::fprintf(stderr, "plugin_host: %s\n", dlerror());
        return 2;
    }
    std::printf("plugin_host: loaded %s\n", argv[first]);
    std::fflush(stdout);
    // The test program's arguments: the host's name, then what follows the library's name.
    argv[first] = argv[0];
    return run(argc - first, argv + first);
}
