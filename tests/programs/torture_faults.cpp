// A test program whose cases each commit one fault: a signal, a time limit, or an exception of
// every kind the execution monitor tells apart. The arguments left after the library's options
// name the cases of the run in order; "suite:NAME" opens a nested suite and "end" closes it, so
// that a golden case shows exactly the faults it is about, where in the tree it wants them.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

int volatile s_zero = 0;
int volatile s_sink = 0;
// A depth the recursion never reaches, unknown to the compiler.
int volatile s_never = -1;

void passes() {}

void fails_check() { ORVEL_CHECK(s_zero == 1); }

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("null"))) void writes_through_null() {
    int volatile* volatile p = nullptr;
    *p = 1;
}

// A page mapped from a file that has no bytes: the mapping exists, its storage does not. The file
// is gone and its descriptor closed when it returns, so nothing is left when a fault abandons the
// caller's frame.
char volatile* map_empty_file() {
    char const* const dir = std::getenv("ORVEL_GOLDEN_TMP");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/torture-XXXXXX";
    int const fd = mkstemp(&path[0]);
    if (fd < 0)
        throw std::runtime_error("cannot create a file to map");
    unlink(path.c_str());
    void* const page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (page == MAP_FAILED)
        throw std::runtime_error("cannot map the file");
    return static_cast<char volatile*>(page);
}

void reads_past_end_of_file() { s_sink = *map_empty_file(); }

// Left to the processor even in a build with the undefined-behaviour sanitizer.
__attribute__((no_sanitize("integer-divide-by-zero"))) void divides_by_zero() { s_sink = 7 / s_zero; }

void aborts() { std::abort(); }

void traps() { std::raise(SIGTRAP); }

// Every frame holds a buffer and uses it after the call, so the recursion can be neither folded
// into a loop nor cut short: it ends only when the stack does.
__attribute__((noinline)) int recurse(int depth) {
    if (depth == s_never)
        return 0;
    char volatile frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[(depth + 1) % 512];
}

void recurses_endlessly() { s_sink = recurse(s_zero); }

// Counts in an unsigned number, whose wrap-around is defined, so that the loop runs until its time
// limit however fast the machine is.
unsigned volatile s_spins = 0;

void loops_forever() {
    for (;;)
        s_spins = s_spins + 1;
}

void sleeps() {
    for (;;)
        sleep(30);
}

struct own_exception : std::exception {
    char const* what() const noexcept override { return "own exception"; }
};

struct null_what_exception : std::exception {
    char const* what() const noexcept override { return nullptr; }
};

struct not_an_exception {};

struct polymorphic {
    virtual ~polymorphic() = default;
};
struct derived : polymorphic {
    int value = 0;
};

void throws_c_string() { throw "oops"; }
void throws_null_c_string() { throw static_cast<char const*>(nullptr); }
void throws_std_string() { throw std::string("a std::string"); }
void throws_std_string_with_nul() { throw std::string("before\0after", 12); }
void throws_bad_alloc() { throw std::bad_alloc(); }

void throws_bad_cast() {
    polymorphic base;
    polymorphic& ref = base;
    s_sink = dynamic_cast<derived&>(ref).value;
}

void throws_bad_typeid() {
    static polymorphic* volatile s_none = nullptr;
    polymorphic* const none = s_none;
    s_sink = static_cast<int>(typeid(*none).name()[0]);
}

void throws_bad_exception() { throw std::bad_exception(); }
void throws_domain_error() { throw std::domain_error("outside the domain"); }
void throws_invalid_argument() { throw std::invalid_argument("not a valid argument"); }

void throws_length_error() {
    std::vector<char> v;
    v.reserve(v.max_size() + 1);
}

void throws_out_of_range() { s_sink = std::string("ab").at(static_cast<std::size_t>(s_zero) + 5); }
void throws_range_error() { throw std::range_error("out of the range"); }
void throws_overflow_error() { throw std::overflow_error("too big"); }
void throws_underflow_error() { throw std::underflow_error("too small"); }
void throws_logic_error() { throw std::logic_error("a logic error"); }
void throws_runtime_error() { throw std::runtime_error("a runtime error"); }
void throws_own_exception() { throw own_exception(); }
void throws_null_what() { throw null_what_exception(); }
void throws_long_what() { throw std::runtime_error(std::string(600, 'w')); }
void throws_int() { throw 42; }
void throws_class() { throw not_an_exception(); }

void throws_execution_exception() {
    throw orvel::execution_exception(orvel::error_general, "an execution exception");
}

void throws_fatal_execution_exception() {
    throw orvel::execution_exception(orvel::error_general_fatal, "a fatal execution exception");
}

void throws_execution_aborted() { throw orvel::execution_aborted(); }

struct fault {
    char const* name;
    void (*body)();
    unsigned time_limit;
};

fault const s_faults[] = {
    {"passes", passes, 0},
    {"fails_check", fails_check, 0},
    {"writes_through_null", writes_through_null, 0},
    {"reads_past_end_of_file", reads_past_end_of_file, 0},
    {"divides_by_zero", divides_by_zero, 0},
    {"aborts", aborts, 0},
    {"traps", traps, 0},
    {"recurses_endlessly", recurses_endlessly, 0},
    {"loops_forever", loops_forever, 1},
    {"sleeps", sleeps, 1},
    {"throws_c_string", throws_c_string, 0},
    {"throws_null_c_string", throws_null_c_string, 0},
    {"throws_std_string", throws_std_string, 0},
    {"throws_std_string_with_nul", throws_std_string_with_nul, 0},
    {"throws_bad_alloc", throws_bad_alloc, 0},
    {"throws_bad_cast", throws_bad_cast, 0},
    {"throws_bad_typeid", throws_bad_typeid, 0},
    {"throws_bad_exception", throws_bad_exception, 0},
    {"throws_domain_error", throws_domain_error, 0},
    {"throws_invalid_argument", throws_invalid_argument, 0},
    {"throws_length_error", throws_length_error, 0},
    {"throws_out_of_range", throws_out_of_range, 0},
    {"throws_range_error", throws_range_error, 0},
    {"throws_overflow_error", throws_overflow_error, 0},
    {"throws_underflow_error", throws_underflow_error, 0},
    {"throws_logic_error", throws_logic_error, 0},
    {"throws_runtime_error", throws_runtime_error, 0},
    {"throws_own_exception", throws_own_exception, 0},
    {"throws_null_what", throws_null_what, 0},
    {"throws_long_what", throws_long_what, 0},
    {"throws_int", throws_int, 0},
    {"throws_class", throws_class, 0},
    {"throws_execution_exception", throws_execution_exception, 0},
    {"throws_fatal_execution_exception", throws_fatal_execution_exception, 0},
    {"throws_execution_aborted", throws_execution_aborted, 0},
};

fault const& find_fault(char const* name) {
    for (fault const& f : s_faults)
        if (std::strcmp(f.name, name) == 0)
            return f;
    throw std::logic_error(std::string("no such fault: ") + name);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    using namespace orvel::unit_test;
    std::vector<test_suite*> open_suites{new test_suite("Torture")};
    for (int i = 1; i < argc; ++i) {
        char const* const arg = argv[i];
        if (std::strncmp(arg, "suite:", 6) == 0) {
            test_suite* const inner = new test_suite(arg + 6);
            open_suites.back()->add(inner);
            open_suites.push_back(inner);
        } else if (std::strcmp(arg, "end") == 0 && open_suites.size() > 1) {
            open_suites.pop_back();
        } else {
            fault const& f = find_fault(arg);
            open_suites.back()->add(new test_case(f.name, f.body), 0, f.time_limit);
        }
    }
    return open_suites.front();
}
