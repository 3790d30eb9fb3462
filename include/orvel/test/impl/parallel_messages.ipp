#ifndef ORVEL_TEST_IMPL_PARALLEL_MESSAGES_IPP
#define ORVEL_TEST_IMPL_PARALLEL_MESSAGES_IPP

#include <orvel/test/detail/parallel_messages.hpp>

#include <orvel/test/results_collector.hpp>
#include <orvel/test/setup_error.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parallel {

bool send_all(int fd, char const* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_all(int fd, char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool send_message(int fd, std::string& framed) {
    std::uint64_t const size = framed.size() - sizeof size;
    std::memcpy(&framed[0], &size, sizeof size);
    return send_all(fd, framed.data(), framed.size());
}

bool receive_message(int fd, std::string& payload) {
    std::uint64_t size = 0;
    if (!receive_all(fd, reinterpret_cast<char*>(&size), sizeof size))
        return false;
    payload.resize(static_cast<std::size_t>(size));
    return receive_all(fd, &payload[0], payload.size());
}

std::string file_contents(int fd) {
    std::string contents;
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        ssize_t const n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return contents;
        contents.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

int anonymous_file() {
    std::FILE* const f = std::tmpfile();
    if (f == nullptr)
        throw setup_error("cannot make a file for the output of a worker process");
    int const fd = ::dup(::fileno(f));
    std::fclose(f);
    if (fd < 0)
        throw setup_error("cannot make a file for the output of a worker process");
    return fd;
}

void flush_standard_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

std::string take_output(int fd) {
    if (::lseek(fd, 0, SEEK_CUR) <= 0)
        return std::string();
    std::string text = file_contents(fd);
    if (::ftruncate(fd, 0) == 0)
        ::lseek(fd, 0, SEEK_SET);
    return text;
}

void write_results(message_writer& out, test_results const& r) {
    out.number(r.assertions_passed);
    out.number(r.assertions_failed);
    out.number(r.expected_failures);
    out.number(r.test_cases_passed);
    out.number(r.test_cases_failed);
    out.number(r.test_cases_skipped);
    out.number(r.aborted ? 1 : 0);
    out.number(r.skipped ? 1 : 0);
}

test_results read_results(message_reader& in) {
    test_results r;
    r.assertions_passed = static_cast<unsigned long>(in.number());
    r.assertions_failed = static_cast<unsigned long>(in.number());
    r.expected_failures = static_cast<unsigned long>(in.number());
    r.test_cases_passed = static_cast<unsigned long>(in.number());
    r.test_cases_failed = static_cast<unsigned long>(in.number());
    r.test_cases_skipped = static_cast<unsigned long>(in.number());
    r.aborted = in.number() != 0;
    r.skipped = in.number() != 0;
    return r;
}

} // namespace parallel
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
