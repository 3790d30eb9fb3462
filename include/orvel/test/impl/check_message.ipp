#ifndef ORVEL_TEST_IMPL_CHECK_MESSAGE_IPP
#define ORVEL_TEST_IMPL_CHECK_MESSAGE_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_message.hpp>
#include <orvel/test/detail/check_scratch.hpp>

#include <exception>
#include <ostream>

namespace orvel {
namespace test_tools {
namespace tt_detail {
// A text with the settings and the emptiness of a new one, so that nothing a text left on its stream
// (a number base, an error) reaches the next; its locale is the classic one, whatever the global one.
unit_test::ut_detail::composed_text* take_scratch() {
    unit_test::ut_detail::composed_text* const text =
        lending_pool<unit_test::ut_detail::composed_text>::of_this_thread().take();
    text->compose_as_new();
    return text;
}

void give_back_scratch(unit_test::ut_detail::composed_text* text) {
    lending_pool<unit_test::ut_detail::composed_text>::of_this_thread().give_back(text);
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

unit_test::ut_detail::composed_text& message_builder::stream() {
    if (!stream_)
        stream_ = take_scratch();
    return *stream_;
}

void message_builder::append(log_operand value) { value.print(stream().stream(), value.value); }

message_builder::message_builder(check_site const& site, bool holds)
    : site_(&site), exceptions_(std::uncaught_exceptions()), holds_(holds) {}

void message_builder::clear() {
    if (stream_)
        give_back_scratch(stream_);
    stream_ = nullptr;
}

void message_builder::finish() {
    if (site_ && std::uncaught_exceptions() > exceptions_)
        report_unwound(*site_, holds_);
    clear();
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
