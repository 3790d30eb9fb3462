// Runs one whole-program test case and compares the program's outputs with the expected files:
//
//   golden_runner [--root DIR] [--variant NAME] [--source-dir DIR]... [--wrapper CMD ARGS... --]
//                 CASE_DIR PROGRAM_PATH PROG_NAME
//
// The case directory holds `stdout`, `stderr` and `status` (the expected, normalised outputs and
// the exit status) and optionally `args`, `env`, `timeout`, `normalise`, `xml`, `timed` and
// `signal`; see docs/testing.md. With ORVEL_REGENERATE=1 in the environment the expected files are rewritten
// from the actual outputs instead.

#include "golden_normalise.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvel::golden::normalise_rule;
using orvel::golden::split_lines;

// A problem with the case or the machine rather than a difference in the outputs.
struct setup_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct options {
    fs::path root;
    std::string variant;
    std::vector<std::string> source_dirs;
    std::vector<std::string> wrapper;
    fs::path case_dir;
    std::string program_path;
    std::string program_name;
};

struct xml_check {
    std::string stream;
    std::string schema;
};

// A signal sent to the program once it has created a file of the given name in its scratch directory.
struct signal_request {
    int number = 0;
    std::string file;
};

struct golden_case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int timeout_seconds = 60;
    signal_request signal;
    std::vector<normalise_rule> rules;
    std::vector<xml_check> xml_checks;
    std::vector<std::string> timed_streams;
};

struct run_result {
    std::string out;
    std::string err;
    std::string status;
    bool timed_out = false;
};

std::vector<std::string> split_words(std::string const& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool read_file(fs::path const& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

void write_file(fs::path const& path, std::string const& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush())
        throw setup_error("cannot write " + path.string());
}

// The contents of an optional case file, or an empty text when the case has none.
std::string optional_file(fs::path const& case_dir, char const* name) {
    std::string content;
    read_file(case_dir / name, content);
    return content;
}

options parse_options(int argc, char** argv) {
    options opts;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            opts.root = argv[++i];
        } else if (arg == "--variant" && i + 1 < argc) {
            opts.variant = argv[++i];
        } else if (arg == "--source-dir" && i + 1 < argc) {
            opts.source_dirs.push_back(argv[++i]);
        } else if (arg == "--wrapper") {
            while (++i < argc && std::string(argv[i]) != "--")
                opts.wrapper.push_back(argv[i]);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3)
        throw setup_error("usage: golden_runner [--root DIR] [--variant NAME] [--source-dir DIR]... "
                          "[--wrapper CMD ARGS... --] CASE_DIR PROGRAM_PATH PROG_NAME");
    opts.case_dir = fs::absolute(positional[0]);
    opts.program_path = fs::absolute(positional[1]).string();
    opts.program_name = positional[2];
    if (opts.root.empty())
        opts.root = opts.case_dir.parent_path().parent_path().parent_path().parent_path();
    return opts;
}

int parse_timeout(std::string const& text) {
    std::istringstream in(text);
    int seconds = 0;
    if (!(in >> seconds) || seconds <= 0 || !(in >> std::ws).eof())
        throw setup_error("timeout: expected a positive number of seconds, got \"" + text + "\"");
    return seconds;
}

std::vector<xml_check> parse_xml_checks(std::string const& text) {
    std::vector<xml_check> checks;
    for (std::string const& line : split_lines(text)) {
        std::vector<std::string> const words = split_words(line);
        if (words.empty())
            continue;
        if ((words[0] != "stdout" && words[0] != "stderr") || words.size() > 2)
            throw setup_error("xml: expected \"stdout\" or \"stderr\", optionally followed by a "
                              "schema path, got \"" +
                              line + "\"");
        checks.push_back({words[0], words.size() == 2 ? words[1] : std::string()});
    }
    return checks;
}

signal_request parse_signal(std::string const& text) {
    static std::pair<char const*, int> const names[] = {{"TERM", SIGTERM}, {"INT", SIGINT},
                                                        {"HUP", SIGHUP},   {"KILL", SIGKILL},
                                                        {"QUIT", SIGQUIT}, {"USR1", SIGUSR1}};
    std::vector<std::string> const words = split_words(text);
    signal_request request;
    for (auto const& name : names)
        if (words.size() == 2 && words[0] == name.first)
            request.number = name.second;
    if (request.number == 0 || words[1].find('/') != std::string::npos)
        throw setup_error("signal: expected a signal name (TERM, INT, HUP, KILL, QUIT, USR1) and a file "
                          "name, got \"" +
                          text + "\"");
    request.file = words[1];
    return request;
}

golden_case read_case(fs::path const& case_dir) {
    golden_case c;
    c.args = split_lines(optional_file(case_dir, "args"));
    for (std::string const& line : split_lines(optional_file(case_dir, "env"))) {
        if (line.empty())
            continue;
        std::size_t const equals = line.find('=');
        if (equals == 0 || equals == std::string::npos)
            throw setup_error("env: expected NAME=VALUE, got \"" + line + "\"");
        c.env.push_back(line);
    }
    std::string timeout;
    if (read_file(case_dir / "timeout", timeout))
        c.timeout_seconds = parse_timeout(timeout);
    try {
        c.rules = orvel::golden::parse_normalise_rules(optional_file(case_dir, "normalise"));
    } catch (std::runtime_error const& e) {
        throw setup_error(std::string("normalise: ") + e.what());
    }
    c.xml_checks = parse_xml_checks(optional_file(case_dir, "xml"));
    for (std::string const& line : split_lines(optional_file(case_dir, "timed"))) {
        if (line.empty())
            continue;
        if (line != "stdout" && line != "stderr")
            throw setup_error("timed: expected \"stdout\" or \"stderr\", got \"" + line + "\"");
        c.timed_streams.push_back(line);
    }
    std::string signal;
    if (read_file(case_dir / "signal", signal))
        c.signal = parse_signal(signal);
    return c;
}

// A rule that removes "DIR/" wherever it appears: the programs of a build elsewhere name their
// sources by absolute paths, which then read as they do in the expected files.
normalise_rule source_dir_rule(std::string const& dir) {
    static std::regex const special(R"([.^$|()\[\]{}*+?\\])");
    return {std::regex(std::regex_replace(dir, special, R"(\$&)") + "/"), std::string()};
}

std::string name_of(std::string const& assignment) { return assignment.substr(0, assignment.find('=')); }

// Variables of the developer's shell that would steer the library, or this driver, are dropped.
bool is_inherited_setting(std::string const& name) {
    return name.rfind("ORVEL_TEST", 0) == 0 || name.rfind("ORVEL_GOLDEN_", 0) == 0 ||
           name == "ORVEL_REGENERATE";
}

void set_variable(std::vector<std::string>& env, std::string const& assignment) {
    std::string const name = name_of(assignment);
    env.erase(
        std::remove_if(env.begin(), env.end(), [&](std::string const& a) { return name_of(a) == name; }),
        env.end());
    env.push_back(assignment);
}

std::vector<std::string> child_environment(golden_case const& c, fs::path const& scratch) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!is_inherited_setting(name_of(*entry)))
            env.push_back(*entry);
    for (std::string const& assignment : c.env)
        set_variable(env, assignment);
    set_variable(env, "ORVEL_GOLDEN_TMP=" + scratch.string());
    return env;
}

std::string find_in_path(std::string const& command) {
    if (command.find('/') != std::string::npos)
        return command;
    char const* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        fs::path const candidate = fs::path(dir.empty() ? "." : dir) / command;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::string();
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// A temporary directory that is removed with everything in it when the object goes.
class work_dir {
public:
    work_dir() {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvel-golden-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            throw setup_error("cannot create a temporary directory: " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    work_dir(work_dir const&) = delete;
    work_dir& operator=(work_dir const&) = delete;
    ~work_dir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    fs::path const& path() const { return path_; }

private:
    fs::path path_;
};

class pipe_pair {
public:
    // Both ends are closed on exec: the program gets only the ends that were moved to 1 and 2.
    pipe_pair() {
        if (pipe(fds_) != 0)
            throw setup_error("cannot create a pipe: " + std::string(std::strerror(errno)));
        fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
        fcntl(fds_[1], F_SETFD, FD_CLOEXEC);
    }
    pipe_pair(pipe_pair const&) = delete;
    pipe_pair& operator=(pipe_pair const&) = delete;
    ~pipe_pair() {
        close_read();
        close_write();
    }

    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read() { close_fd(fds_[0]); }
    void close_write() { close_fd(fds_[1]); }

private:
    static void close_fd(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    int fds_[2] = {-1, -1};
};

// In the child after fork: only async-signal-safe calls until exec. A failure to start is sent
// to the parent as the errno value on the report pipe, which exec closes.
[[noreturn]] void exec_child(char const* path, char** argv, char** envp, char const* dir, int out_fd,
                             int err_fd, int report_fd) {
    setpgid(0, 0);
    int const null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
        chdir(dir) != 0) {
        int const error = errno;
        (void)!write(report_fd, &error, sizeof error);
        _exit(127);
    }
    execve(path, argv, envp);
    int const error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

// Sends the case's signal to the program once its trigger file exists; true while it is still to come.
bool signal_pending(signal_request const& request, fs::path const& scratch, pid_t pid, bool& sent) {
    if (request.number == 0 || sent)
        return false;
    std::error_code ignored;
    if (!fs::exists(scratch / request.file, ignored))
        return true;
    kill(pid, request.number);
    sent = true;
    return false;
}

// Reads both pipes as data arrives until both are closed or the deadline passes, sending the case's
// signal on the way.
bool drain(int out_fd, int err_fd, run_result& result, std::chrono::steady_clock::time_point deadline,
           signal_request const& request, fs::path const& scratch, pid_t pid) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    bool sent = false;
    while (open_count > 0) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        long long const wait = signal_pending(request, scratch, pid, sent) ? 10 : 1000;
        int const ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), wait)));
        if (ready < 0 && errno != EINTR)
            throw setup_error("poll failed: " + std::string(std::strerror(errno)));
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t const n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

std::string status_text(int status) {
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return std::to_string(WEXITSTATUS(status));
}

run_result run_program(options const& opts, golden_case const& c, fs::path const& work) {
    fs::path const scratch = work / "tmp";
    fs::create_directory(scratch);
    std::vector<std::string> env = child_environment(c, scratch);
    std::vector<std::string> argv;
    std::string path = opts.program_path;
    if (opts.wrapper.empty()) {
        argv.push_back(opts.program_name);
    } else {
        // The wrapper finds the program through PATH under its bare name, so that the program
        // still sees that name as argv[0].
        path = find_in_path(opts.wrapper[0]);
        if (path.empty())
            throw setup_error("wrapper " + opts.wrapper[0] + " not found in PATH");
        fs::path const bin = work / "bin";
        fs::create_directory(bin);
        fs::create_symlink(opts.program_path, bin / opts.program_name);
        char const* inherited_path = std::getenv("PATH");
        set_variable(env, "PATH=" + bin.string() + ":" + (inherited_path ? inherited_path : ""));
        argv = opts.wrapper;
        argv.push_back(opts.program_name);
    }
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv_ptrs = c_strings(argv);
    std::vector<char*> env_ptrs = c_strings(env);
    std::string const dir = opts.case_dir.string();

    pipe_pair out;
    pipe_pair err;
    pipe_pair report;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.timeout_seconds);
    pid_t const pid = fork();
    if (pid < 0)
        throw setup_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid == 0)
        exec_child(path.c_str(), argv_ptrs.data(), env_ptrs.data(), dir.c_str(), out.write_end(),
                   err.write_end(), report.write_end());
    setpgid(pid, pid);
    out.close_write();
    err.close_write();
    report.close_write();

    run_result result;
    result.timed_out = !drain(out.read_end(), err.read_end(), result, deadline, c.signal, scratch, pid);
    if (result.timed_out)
        kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    int start_error = 0;
    if (read(report.read_end(), &start_error, sizeof start_error) == sizeof start_error)
        throw setup_error("cannot run " + path + ": " + std::strerror(start_error));
    result.status = status_text(status) + "\n";
    return result;
}

// Shows a line with its control bytes as escapes, so that differences in them can be seen.
std::string escaped(std::string const& line) {
    static char const hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : line) {
        auto const c = static_cast<unsigned char>(ch);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f)
            out.append("\\x").append(1, hex[c >> 4]).append(1, hex[c & 0xf]);
        else
            out += ch;
    }
    return out;
}

struct diff_line {
    char mark;
    std::size_t expected_line;
    std::size_t actual_line;
};

// The line-by-line edit script from `a` to `b` (a longest common subsequence of the lines that
// differ after the common start and end; a very long such run is shown as removed and added).
std::vector<diff_line> edit_script(std::vector<std::string> const& a, std::vector<std::string> const& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    std::size_t const n = a.size() - prefix - suffix;
    std::size_t const m = b.size() - prefix - suffix;
    std::vector<diff_line> script;
    for (std::size_t i = 0; i < prefix; ++i)
        script.push_back({' ', i, i});
    if (n * m <= 4000000) {
        // lcs[i][j]: length of the longest common subsequence of a[i..n) and b[j..m) (middle part).
        std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                lcs[i][j] = a[prefix + i] == b[prefix + j] ? lcs[i + 1][j + 1] + 1
                                                           : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[prefix + i] == b[prefix + j])
                script.push_back({' ', prefix + i++, prefix + j++});
            else if (j == m || (i < n && lcs[i + 1][j] >= lcs[i][j + 1]))
                script.push_back({'-', prefix + i++, prefix + j});
            else
                script.push_back({'+', prefix + i, prefix + j++});
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            script.push_back({'-', prefix + i, prefix + m});
        for (std::size_t j = 0; j < m; ++j)
            script.push_back({'+', prefix + n, prefix + j});
    }
    for (std::size_t k = 0; k < suffix; ++k)
        script.push_back({' ', prefix + n + k, prefix + m + k});
    return script;
}

// The lines of a text. A last line without a newline gets a note appended after a newline, which
// no other line holds, so that it differs from the same line with a newline.
std::vector<std::string> diff_lines(std::string const& text) {
    std::vector<std::string> lines = split_lines(text);
    if (!text.empty() && text.back() != '\n')
        lines.back() += "\n\\ No newline at end of file";
    return lines;
}

void print_line(std::ostream& os, char mark, std::string const& line) {
    std::size_t const note = line.find('\n');
    os << mark << escaped(line.substr(0, note)) << '\n';
    if (note != std::string::npos)
        os << line.substr(note + 1) << '\n';
}

// Unified-style diff with three lines of context, limited to a readable length.
void print_diff(std::ostream& os, std::string const& expected, std::string const& actual) {
    std::vector<std::string> const a = diff_lines(expected);
    std::vector<std::string> const b = diff_lines(actual);
    std::vector<diff_line> const script = edit_script(a, b);
    std::size_t const context = 3;
    std::size_t printed = 0;
    std::size_t const limit = 300;
    std::size_t k = 0;
    while (k < script.size()) {
        if (script[k].mark == ' ') {
            ++k;
            continue;
        }
        // A hunk goes on while the next change is close enough for the contexts to meet.
        std::size_t const start = k >= context ? k - context : 0;
        std::size_t last_change = k;
        for (std::size_t j = k + 1; j < script.size() && j <= last_change + 2 * context; ++j)
            if (script[j].mark != ' ')
                last_change = j;
        std::size_t const end = std::min(script.size(), last_change + 1 + context);
        os << "@@ expected line " << script[start].expected_line + 1 << ", actual line "
           << script[start].actual_line + 1 << " @@\n";
        for (std::size_t i = start; i < end; ++i, ++printed) {
            if (printed == limit) {
                os << "... (diff cut after " << limit << " lines)\n";
                return;
            }
            diff_line const& d = script[i];
            print_line(os, d.mark, d.mark == '+' ? b[d.actual_line] : a[d.expected_line]);
        }
        k = end;
    }
}

// Line and column (from 1) of the first byte where two texts differ.
std::string first_difference(std::string const& expected, std::string const& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::size_t const line = static_cast<std::size_t>(
        std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    std::size_t column = at + 1;
    std::size_t const last_newline = at == 0 ? std::string::npos : expected.rfind('\n', at - 1);
    if (last_newline != std::string::npos)
        column = at - last_newline;
    return "line " + std::to_string(line + 1) + ", column " + std::to_string(column);
}

// The expected file of an output: NAME.VARIANT when the build has a variant (such as another
// standard library, whose own texts differ) and the case has that file, else NAME.
fs::path expected_file(fs::path const& case_dir, char const* name, std::string const& variant) {
    fs::path const common = case_dir / name;
    if (variant.empty())
        return common;
    fs::path const specific = case_dir / (std::string(name) + "." + variant);
    return fs::exists(specific) ? specific : common;
}

// Where regenerating a variant build writes: the common file stays as it is and an output that
// differs from it goes into the variant's own file.
fs::path regenerated_file(fs::path const& case_dir, char const* name, std::string const& variant,
                          std::string const& actual) {
    fs::path const common = case_dir / name;
    std::string expected;
    if (variant.empty() || !read_file(common, expected) || expected == actual)
        return expected_file(case_dir, name, variant);
    return case_dir / (std::string(name) + "." + variant);
}

// Compares one output with its expected file, or rewrites the file; false on a difference.
bool check_output(fs::path const& file, std::string const& actual, bool regenerate) {
    std::string expected;
    bool const exists = read_file(file, expected);
    if (regenerate) {
        if (!exists || expected != actual) {
            write_file(file, actual);
            std::cout << "updated " << file.string() << '\n';
        }
        return true;
    }
    if (!exists) {
        std::cout << "missing expected file " << file.string() << " (ORVEL_REGENERATE=1 creates it)\n";
        return false;
    }
    if (expected == actual)
        return true;
    std::cout << file.filename().string() << " differs from " << file.string() << " at "
              << first_difference(expected, actual) << ":\n--- expected\n+++ actual\n";
    print_diff(std::cout, expected, actual);
    return false;
}

// Runs xmllint on an output as the program wrote it (before normalisation, whose placeholders
// are not well-formed XML); false when the document is not well-formed or not valid.
bool check_xml(xml_check const& check, std::string const& output, options const& opts, fs::path const& work) {
    std::string const xmllint = find_in_path("xmllint");
    if (xmllint.empty()) {
        std::cout << "xmllint not found: install libxml2-utils to check the XML of this case\n";
        return false;
    }
    fs::path const document = work / (check.stream + ".xml");
    write_file(document, output);
    std::vector<std::string> argv = {xmllint, "--noout"};
    if (!check.schema.empty())
        argv.insert(argv.end(), {"--schema", (opts.root / check.schema).string()});
    argv.push_back(document.string());
    std::cout.flush();
    std::vector<char*> argv_ptrs = c_strings(argv);
    pid_t const pid = fork();
    if (pid < 0)
        throw setup_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        dup2(1, 2);
        execv(xmllint.c_str(), argv_ptrs.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::cout << check.stream << " is not "
              << (check.schema.empty() ? "well-formed XML" : "valid against " + check.schema)
              << " (xmllint status: " << status_text(status) << ")\n";
    return false;
}

int run(options const& opts) {
    golden_case c = read_case(opts.case_dir);
    for (std::string const& dir : opts.source_dirs)
        c.rules.insert(c.rules.begin(), source_dir_rule(dir));
    work_dir const work;
    run_result const result = run_program(opts, c, work.path());
    if (result.timed_out) {
        std::cout << opts.program_name << " did not finish within " << c.timeout_seconds
                  << " s and was killed\n";
        return 1;
    }
    std::string const scratch = (work.path() / "tmp").string();
    char const* regenerate_value = std::getenv("ORVEL_REGENERATE");
    bool const regenerate = regenerate_value != nullptr && std::string(regenerate_value) == "1";
    bool passed = true;
    for (xml_check const& check : c.xml_checks)
        passed &= check_xml(check, check.stream == "stdout" ? result.out : result.err, opts, work.path());
    // Normalising turns every time into a placeholder; these outputs must show real ones first.
    for (std::string const& stream : c.timed_streams) {
        std::string const problems =
            orvel::golden::case_time_problems(stream == "stdout" ? result.out : result.err);
        if (!problems.empty()) {
            std::cout << stream << ": the test cases' times are not all above zero:\n" << problems;
            passed = false;
        }
    }
    std::pair<char const*, std::string> const outputs[] = {
        {"status", result.status},
        {"stdout", orvel::golden::normalise(result.out, scratch, c.rules)},
        {"stderr", orvel::golden::normalise(result.err, scratch, c.rules)},
    };
    for (auto const& [name, actual] : outputs) {
        fs::path const file = regenerate ? regenerated_file(opts.case_dir, name, opts.variant, actual)
                                         : expected_file(opts.case_dir, name, opts.variant);
        passed &= check_output(file, actual, regenerate);
    }
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(parse_options(argc, argv));
    } catch (std::exception const& e) {
        std::cout.flush();
        std::cerr << "golden_runner: " << e.what() << '\n';
        return 2;
    }
}
