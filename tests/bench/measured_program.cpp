// A program for bench/run to measure, which ends the way its argument says: "succeed", "crash"
// (abort, which a sanitizer leaves to the default action) or "exit N".
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "crash") == 0)
        std::abort();
    if (argc > 2 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    return 0;
}
