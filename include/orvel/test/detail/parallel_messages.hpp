#ifndef ORVEL_TEST_DETAIL_PARALLEL_MESSAGES_HPP
#define ORVEL_TEST_DETAIL_PARALLEL_MESSAGES_HPP

// What the supervisor of a parallel run and its workers send each other, and the files a worker
// writes its output to.

#include <orvel/test/basic_cstring.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvel {
namespace unit_test {

class test_results;

namespace ut_detail {
namespace parallel {

// What a worker records of a case, in the order it happened: the observer events the supervisor
// replays to its observers other than the log and the collector, and the entries the log handed
// its formatter, which the supervisor replays to its own formatter for what captures them (the
// JUnit file). The log's text itself comes back as the worker's standard output.
enum class record_kind : unsigned char {
    unit_start,
    unit_finish,
    unit_skipped,
    unit_aborted,
    test_aborted,
    assertion_failed,
    exception_caught,
    log_exception,
    entry_start,
    entry_value,
    entry_context,
    entry_finish
};

// A message in the byte form the two processes exchange: numbers as 8 bytes, texts as a length
// and their bytes. Both sides are the same executable, so the native byte order is the format.
class message_writer {
public:
    void number(std::uint64_t n) { bytes_.append(reinterpret_cast<char const*>(&n), sizeof n); }
    void kind(record_kind k) { bytes_.push_back(static_cast<char>(k)); }
    void text(const_string t) {
        number(t.size());
        bytes_.append(t.begin(), t.size());
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

class message_reader {
public:
    explicit message_reader(std::string const& bytes)
        : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool done() const { return at_ >= end_; }
    std::uint64_t number() {
        std::uint64_t n = 0;
        if (end_ - at_ >= static_cast<std::ptrdiff_t>(sizeof n))
            std::memcpy(&n, at_, sizeof n);
        at_ += sizeof n;
        return n;
    }
    record_kind kind() { return static_cast<record_kind>(*at_++); }
    std::string text() {
        std::size_t const n = static_cast<std::size_t>(number());
        std::size_t const available = at_ < end_ ? static_cast<std::size_t>(end_ - at_) : 0;
        std::string t(at_, n < available ? n : available);
        at_ += n;
        return t;
    }

private:
    char const* at_;
    char const* end_;
};

// The record of a case's results, field by field.
void write_results(message_writer& out, test_results const& r);
test_results read_results(message_reader& in);

// Writes all of bytes; false when the peer is gone.
bool send_all(int fd, char const* bytes, std::size_t size);
// Reads exactly size bytes; false at the end of the stream or on an error.
bool receive_all(int fd, char* bytes, std::size_t size);
// Sends a message whose first 8 bytes are kept for its length, in one piece.
bool send_message(int fd, std::string& framed);
bool receive_message(int fd, std::string& payload);

// What a file holds, read from its start without moving its offset.
std::string file_contents(int fd);
// An unnamed file for a worker's standard output or error.
int anonymous_file();
void flush_standard_streams();
// What a worker wrote to its output file for the running case, and the file emptied for the next
// one. The worker's writes are the only ones, so the file's offset is its size.
std::string take_output(int fd);

} // namespace parallel
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
