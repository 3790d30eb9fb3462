#ifndef ORVEL_TEST_IMPL_TEST_TOOLS_IPP
#define ORVEL_TEST_IMPL_TEST_TOOLS_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {

// The stream of a message shared by copies of a result, and the number of copies that hold it.
struct message_slot {
    std::atomic<long> holders{1};
    std::optional<wrap_stringstream> stream;
};

namespace tools {

// The number of texts check_impl takes for a form: two per argument of a predicate call.
std::size_t text_count_of(entry_form form, std::size_t arg_count) {
    switch (form) {
    case entry_form::equality:
    case entry_form::smallness:
    case entry_form::range_equality:
        return 4;
    case entry_form::closeness:
        return 6;
    case entry_form::bitwise:
        return 2;
    case entry_form::predicate_call:
        return 2 * arg_count;
    default:
        return 0;
    }
}

// Whether the description is part of a form's entry: the condition, the message, the predicate.
bool is_described(entry_form form) {
    switch (form) {
    case entry_form::condition:
    case entry_form::message_check:
    case entry_form::log_message:
    case entry_form::checkpoint:
    case entry_form::predicate_call:
        return true;
    default:
        return false;
    }
}

// The texts of a check_impl call, taken from its variable arguments once; a few live here, more
// on the heap.
class unpacked_texts {
public:
    unpacked_texts(std::size_t count, va_list& args) : count_(count) {
        if (count > sizeof small_ / sizeof small_[0]) {
            large_.resize(count);
            texts_ = large_.data();
        }
        for (std::size_t i = 0; i < count; ++i)
            texts_[i] = unit_test::const_string(va_arg(args, char const*));
    }

    unit_test::const_string const* texts() const { return texts_; }
    std::size_t count() const { return count_; }

private:
    unit_test::const_string small_[10];
    std::vector<unit_test::const_string> large_;
    unit_test::const_string* texts_ = small_;
    std::size_t count_;
};

} // namespace tools

wrap_stringstream* shared_message::get() const { return slot_ && slot_->stream ? &*slot_->stream : nullptr; }

wrap_stringstream& shared_message::get_or_create() {
    if (!slot_)
        slot_ = new message_slot;
    if (!slot_->stream)
        slot_->stream.emplace();
    return *slot_->stream;
}

message_slot* shared_message::share() const {
    if (!slot_)
        slot_ = new message_slot;
    slot_->holders.fetch_add(1, std::memory_order_relaxed);
    return slot_;
}

// The incoming slot is taken first: release() would drop it when other is this object.
shared_message& shared_message::operator=(shared_message const& other) {
    message_slot* const incoming = other.share();
    if (slot_)
        release();
    slot_ = incoming;
    return *this;
}

shared_message& shared_message::operator=(shared_message&& other) noexcept {
    if (this != &other) {
        if (slot_)
            release();
        slot_ = other.slot_;
        other.slot_ = nullptr;
    }
    return *this;
}

void shared_message::release() {
    if (slot_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete slot_;
    slot_ = nullptr;
}

// The same path as every typed check's report, from texts the caller formatted: the site is the
// caller's place, and the entry is written before the call returns.
void check_impl(predicate_result const& outcome, wrap_stringstream& description,
                unit_test::const_string source_file, unsigned int source_line, tool_level severity,
                check_type form, unsigned int arg_count, ...) {
    using namespace tools;
    using unit_test::const_string;
    check_site const site{severity, source_file.begin(), source_file.size(), source_line};
    entry_report const report(outcome.holds(), site);
    if (!report)
        return;
    entry_form const wording = form_of(form);
    va_list args;
    va_start(args, arg_count);
    unpacked_texts const texts(text_count_of(wording, arg_count), args);
    va_end(args);
    const_string message;
    write_without_message(
        report.write({wording, is_described(wording) ? const_string(description.text()) : const_string(),
                      texts.texts(), texts.count(), message_of(outcome, message)}));
}

predicate_result equal_impl(char const* lhs, char const* rhs) {
    return predicate_result(lhs && rhs ? std::strcmp(lhs, rhs) == 0 : lhs == rhs);
}

predicate_result equal_impl(wchar_t const* lhs, wchar_t const* rhs) {
    return predicate_result(lhs && rhs ? std::wcscmp(lhs, rhs) == 0 : lhs == rhs);
}

bool is_defined_impl(unit_test::const_string name, unit_test::const_string expansion) {
    return expansion.trim_left(2) != name;
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
