// A program for the tests of the golden driver: argv[1] names what it does.
//   args            prints argv, one "[i]=<...>" line each
//   env NAME...     prints NAME=VALUE or "NAME unset" for each name
//   where           prints the working directory and the number of bytes on standard input
//   scratch         creates a file in $ORVEL_GOLDEN_TMP and prints its path
//   flood BYTES     writes BYTES bytes to both streams, alternating in small pieces
//   print TEXT...   writes each TEXT and a newline to standard output
//   exit CODE       exits with CODE
//   signal NUMBER   raises signal NUMBER
//   sleep SECONDS   sleeps, then exits with 0

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int print_args(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        std::cout << '[' << i << "]=<" << argv[i] << ">\n";
    return 0;
}

int print_env(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        char const* value = std::getenv(argv[i]);
        if (value != nullptr)
            std::cout << argv[i] << '=' << value << '\n';
        else
            std::cout << argv[i] << " unset\n";
    }
    return 0;
}

int print_where() {
    char dir[4096];
    if (getcwd(dir, sizeof dir) == nullptr)
        return 1;
    std::size_t input = 0;
    while (std::cin.get() != std::char_traits<char>::eof())
        ++input;
    std::cout << dir << '\n' << input << " bytes on stdin\n";
    return 0;
}

int use_scratch() {
    char const* dir = std::getenv("ORVEL_GOLDEN_TMP");
    if (dir == nullptr)
        return 1;
    std::string const file = std::string(dir) + "/scratch.txt";
    std::ofstream(file) << "written\n";
    std::cout << file << '\n';
    return std::ifstream(file) ? 0 : 1;
}

int flood(long bytes) {
    std::string const piece(1000, 'x');
    for (long written = 0; written < bytes; written += static_cast<long>(piece.size())) {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
        std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
    return 0;
}

// Says it is ready by creating the file "ready" in the scratch directory, then waits to be killed.
int wait_for_signal() {
    char const* dir = std::getenv("ORVEL_GOLDEN_TMP");
    if (dir == nullptr)
        return 1;
    std::ofstream(std::string(dir) + "/ready") << "ready\n";
    sleep(30);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string const command = argc > 1 ? argv[1] : "";
    long const number = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (command == "args")
        return print_args(argc, argv);
    if (command == "env")
        return print_env(argc, argv);
    if (command == "where")
        return print_where();
    if (command == "scratch")
        return use_scratch();
    if (command == "flood")
        return flood(number);
    if (command == "print") {
        for (int i = 2; i < argc; ++i)
            std::cout << argv[i] << '\n';
        return 0;
    }
    if (command == "exit")
        return static_cast<int>(number);
    if (command == "signal")
        return std::raise(static_cast<int>(number));
    if (command == "wait_for_signal")
        return wait_for_signal();
    if (command == "sleep")
        return static_cast<int>(sleep(static_cast<unsigned>(number)));
    std::cerr << "golden_fixture: unknown command \"" << command << "\"\n";
    return 2;
}
