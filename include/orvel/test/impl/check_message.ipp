#ifndef ORVEL_TEST_IMPL_CHECK_MESSAGE_IPP
#define ORVEL_TEST_IMPL_CHECK_MESSAGE_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_message.hpp>
#include <orvel/test/detail/check_scratch.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <exception>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace check_message {

// Gives a stream the settings and the emptiness of a new one, so that nothing a text left on it (a
// number base, an error) reaches the next; its locale is the classic one, whatever the global one.
void reset(std::ostream& out) {
    static_cast<std::stringbuf*>(out.rdbuf())->str(std::string());
    out.clear();
    out.flags(std::ios_base::skipws | std::ios_base::dec);
    out.precision(6);
    out.width(0);
    out.fill(' ');
    if (out.getloc() != std::locale::classic())
        out.imbue(std::locale::classic());
}

} // namespace check_message

wrap_stringstream* take_scratch() {
    wrap_stringstream* const stream = lending_pool<wrap_stringstream>::of_this_thread().take();
    check_message::reset(stream->stream());
    return stream;
}

void give_back_scratch(wrap_stringstream* stream) {
    lending_pool<wrap_stringstream>::of_this_thread().give_back(stream);
}

message_builder& message_builder::operator<<(char const* text) {
    print_log_value<char const*>()(stream().stream(), text);
    return *this;
}

message_builder& message_builder::operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream().stream() << manipulator;
    return *this;
}

message_builder& message_builder::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    stream().stream() << manipulator;
    return *this;
}

wrap_stringstream& message_builder::stream() {
    if (!stream_)
        stream_ = take_scratch();
    return *stream_;
}

void message_builder::append(log_operand value) { value.print(stream().stream(), value.value); }

message_builder::message_builder(check_site const& site, bool holds)
    : site_(&site), exceptions_(std::uncaught_exceptions()), holds_(holds) {}

void message_builder::finish() {
    if (site_ && std::uncaught_exceptions() > exceptions_)
        report_unwound(*site_, holds_);
    if (stream_)
        give_back_scratch(stream_);
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
