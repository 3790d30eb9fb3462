#ifndef ORVEL_TEST_IMPL_CHECK_FORMS_IPP
#define ORVEL_TEST_IMPL_CHECK_FORMS_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_forms.hpp>
#include <orvel/test/exception_translator.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstring>
#include <exception>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace check_forms_impl {

using test_tools_impl::check_entry;
using test_tools_impl::entry_frame;
using test_tools_impl::message_of;
using unit_test::const_string;

// Objects lent out and given back, so that what they hold (a string stream's locale and facets, a
// string's capacity) is made once: making a string stream costs more than the rest of a failure's
// report. A report made while another one composes (a check inside an operand's printer or inside
// a check's message) gets an object of its own. Each thread has its pool, so that checks failing on
// several threads at once share nothing.
template <typename T>
class lending_pool {
public:
    static lending_pool& of_this_thread() {
        thread_local lending_pool pool;
        return pool;
    }

    T* take() {
        std::size_t index = 0;
        while (index < lent_.size() && lent_[index])
            ++index;
        if (index == lent_.size()) {
            items_.push_back(std::make_unique<T>());
            lent_.push_back(false);
        }
        lent_[index] = true;
        return items_[index].get();
    }

    void give_back(T const* item) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                lent_[i] = false;
    }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::vector<bool> lent_;
};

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

// The streams that the reports of failed checks and the streamed messages compose their texts in.
wrap_stringstream* take_scratch() {
    wrap_stringstream* const stream = lending_pool<wrap_stringstream>::of_this_thread().take();
    reset(stream->stream());
    return stream;
}

void give_back_scratch(wrap_stringstream* stream) {
    lending_pool<wrap_stringstream>::of_this_thread().give_back(stream);
}

// A stream of the pool, lent for this object's life.
class scratch_text {
public:
    scratch_text() : stream_(take_scratch()) {}
    scratch_text(scratch_text const&) = delete;
    scratch_text& operator=(scratch_text const&) = delete;
    ~scratch_text() { give_back_scratch(stream_); }

    std::ostream& stream() const { return stream_->stream(); }
    // Valid until the next call or the end of the lease.
    const_string text() const { return stream_->text(); }

private:
    wrap_stringstream* stream_;
};

void print_operand(std::ostream& out, log_operand operand) { print_kept(out, operand); }

// The printed texts of a check's operands, composed one after another in one scratch stream.
class operand_texts {
public:
    void add(log_operand operand) {
        print_operand(scratch_.stream(), operand);
        ends_[count_++] = static_cast<std::size_t>(scratch_.stream().tellp());
    }

    // The i-th text; valid until the next add().
    const_string operator[](std::size_t i) {
        if (!composed_) {
            all_ = scratch_.text();
            composed_ = true;
        }
        std::size_t const first = i == 0 ? 0 : ends_[i - 1];
        return const_string(all_.begin() + first, all_.begin() + ends_[i]);
    }

private:
    scratch_text scratch_;
    std::size_t ends_[6] = {};
    std::size_t count_ = 0;
    const_string all_;
    bool composed_ = false;
};

const_string file_of(check_site const& site) { return const_string(site.file, site.file_length); }

// The text of an expression or description, measured by the C library (null: empty).
const_string text_of(char const* text) {
    return text ? const_string(text, std::strlen(text)) : const_string();
}

// Writes the entry of a check whose outcome was decided and, after a failed critical check, ends
// the test case; note: the message streamed after the check's macro, or null.
void write_now(entry_frame const& frame, check_site const& site, check_entry entry,
               const_string const* note) {
    entry.note = note;
    test_tools_impl::write_entry(frame, file_of(site), site.line, entry);
    test_tools_impl::finish(frame);
}

} // namespace check_forms_impl

// A failed check's entry, its texts copied one after another into storage of its own, waiting
// for the message streamed after the check.
struct pending_entry {
    using const_string = unit_test::const_string;

    static constexpr std::size_t most_texts = 10;

    test_tools_impl::entry_frame frame;
    check_site const* site;
    check_type form;
    std::size_t text_count;
    bool has_message;
    std::string storage;
    // Where the description, each text and the message end in storage.
    std::size_t ends[most_texts + 2];

    void keep(const_string text, std::size_t index) {
        storage.append(text.begin(), text.size());
        ends[index] = storage.size();
    }
    const_string kept(std::size_t index) const {
        std::size_t const first = index == 0 ? 0 : ends[index - 1];
        return const_string(storage.data() + first, storage.data() + ends[index]);
    }
};

namespace check_forms_impl {

using pending_pool = lending_pool<pending_entry>;

// Decides what becomes of the entry of a report function whose texts are ready: a passed check's
// is written now, a failed check's waits for its message in the outcome.
pending_entry* write_check(entry_frame const& frame, check_site const& site, check_entry const& entry) {
    if (frame.effective_level == tl_pass || entry.text_count > pending_entry::most_texts) {
        write_now(frame, site, entry, nullptr);
        return nullptr;
    }
    pending_entry& pending = *pending_pool::of_this_thread().take();
    pending.frame = frame;
    pending.site = &site;
    pending.form = entry.form;
    pending.text_count = entry.text_count;
    pending.has_message = entry.message != nullptr;
    pending.storage.clear();
    pending.keep(entry.description, 0);
    for (std::size_t i = 0; i < entry.text_count; ++i)
        pending.keep(entry.texts[i], i + 1);
    pending.keep(entry.message ? *entry.message : const_string(), entry.text_count + 1);
    return &pending;
}

// Writes a waiting entry with its note and gives it back to the pool, before the test case may end.
void write_pending(pending_entry* pending, const_string const* note) {
    struct given_back {
        pending_entry* pending;
        ~given_back() { pending_pool::of_this_thread().give_back(pending); }
    };
    entry_frame frame;
    {
        given_back const lease{pending};
        const_string texts[pending_entry::most_texts];
        for (std::size_t i = 0; i < pending->text_count; ++i)
            texts[i] = pending->kept(i + 1);
        const_string const message = pending->kept(pending->text_count + 1);
        entry_frame const& kept_frame = pending->frame;
        check_entry entry{pending->form, pending->kept(0), texts, pending->text_count,
                          pending->has_message ? &message : nullptr};
        entry.note = note;
        test_tools_impl::write_entry(kept_frame, file_of(*pending->site), pending->site->line, entry);
        frame = kept_frame;
    }
    test_tools_impl::finish(frame);
}

char const* negated_operator(comparison c) {
    switch (c) {
    case cmp_ne:
        return " == ";
    case cmp_lt:
        return " >= ";
    case cmp_le:
        return " > ";
    case cmp_gt:
        return " <= ";
    case cmp_ge:
        return " < ";
    case cmp_eq:
        return " != ";
    }
    return " ? ";
}

// Splits the text of macro arguments at the commas that separate them: those outside brackets
// and literals (and, when angle is set, outside angle brackets too), trimming blanks.
std::vector<std::string> split_at_commas(char const* text, bool angle) {
    std::vector<std::string> pieces(1);
    int depth = 0;
    char quote = 0;
    for (char const* p = text; *p; ++p) {
        char const c = *p;
        if (quote) {
            if (c == '\\' && p[1]) {
                pieces.back() += c;
                pieces.back() += *++p;
                continue;
            }
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{' || (angle && c == '<')) {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || (angle && c == '>')) {
            --depth;
        } else if (c == ',' && depth == 0) {
            pieces.emplace_back();
            continue;
        }
        pieces.back() += c;
    }
    for (std::string& piece : pieces) {
        std::size_t const first = piece.find_first_not_of(' ');
        std::size_t const last = piece.find_last_not_of(' ');
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
    }
    return pieces;
}

// The predicate and argument texts of a predicate call of count pieces in all.
std::vector<std::string> split_arguments(char const* text, std::size_t count) {
    std::vector<std::string> pieces = split_at_commas(text, false);
    if (pieces.size() != count) {
        std::vector<std::string> with_angles = split_at_commas(text, true);
        if (with_angles.size() == count)
            pieces.swap(with_angles);
    }
    pieces.resize(count);
    return pieces;
}

// Reports the outcome of a check whose texts could not be made because a printer threw; it is
// called while that exception leaves the check, so it must not throw another.
void report_unwound(check_site const& site, bool holds) noexcept {
    try {
        entry_frame frame;
        test_tools_impl::decide_outcome(holds, site.level, frame);
    } catch (...) {
    }
}

void separate_mismatch(std::ostream& out) {
    if (out.tellp() > 0)
        out << "; ";
}

} // namespace check_forms_impl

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
        stream_ = check_forms_impl::take_scratch();
    return *stream_;
}

void message_builder::append(log_operand value) { value.print(stream().stream(), value.value); }

message_builder::message_builder(check_site const& site, bool holds)
    : site_(&site), exceptions_(std::uncaught_exceptions()), holds_(holds) {}

void message_builder::finish() {
    if (site_ && std::uncaught_exceptions() > exceptions_)
        check_forms_impl::report_unwound(*site_, holds_);
    if (stream_)
        check_forms_impl::give_back_scratch(stream_);
}

pending_entry* report_condition(predicate_result const& outcome, check_site const& site,
                                char const* expression) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(outcome.holds(), site.level, frame))
        return nullptr;
    const_string message;
    return write_check(frame, site,
                       {ct_condition, text_of(expression), nullptr, 0, message_of(outcome, message)});
}

pending_entry* report_message_pending(predicate_result const& outcome, check_site const& site,
                                      check_type form, message_builder& message) {
    using namespace check_forms_impl;
    message.reported();
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(outcome.holds(), site.level, frame))
        return nullptr;
    const_string tail;
    return write_check(frame, site,
                       {form, const_string(message.stream().text()), nullptr, 0, message_of(outcome, tail)});
}

void report_message(predicate_result const& outcome, check_site const& site, check_type form,
                    message_builder& message) {
    write_without_message(report_message_pending(outcome, site, form, message));
}

// Through instance(): a message may come from a global object's constructor, before the reference
// of this file is bound.
bool log_message_unwritten(check_site const& site) {
    using namespace unit_test;
    unit_test_log_t& log = unit_test_log_t::instance();
    if (log.threshold_level() <= level_message)
        return false;
    log.unwritten_entry(check_forms_impl::file_of(site), site.line, level_message);
    return true;
}

// The outcome is reported before the operands are printed: a printer that throws leaves the
// failure counted.
namespace check_forms_impl {

// An equality's entry: the values when it failed, and what differs when that prints anything.
pending_entry* write_equality(bool holds, entry_frame const& frame, check_site const& site, check_type form,
                              const_string description, const_string (&texts)[4], log_operand left,
                              log_operand right, log_operand difference) {
    if (holds) {
        return write_check(frame, site, {form, description, texts, 4, nullptr});
    }
    operand_texts values;
    values.add(left);
    values.add(right);
    if (difference.print)
        values.add(difference);
    texts[1] = values[0];
    texts[3] = values[1];
    const_string const message = difference.print ? values[2] : const_string();
    return write_check(frame, site, {form, description, texts, 4, message.is_empty() ? nullptr : &message});
}

} // namespace check_forms_impl

pending_entry* report_equal(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, log_operand left, log_operand right,
                            log_operand difference) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    const_string texts[4] = {text_of(left_expression), const_string(), text_of(right_expression),
                             const_string()};
    return write_equality(holds, frame, site, ct_equality, const_string(), texts, left, right, difference);
}

pending_entry* report_decomposed(bool holds, check_site const& site, comparison c, char const* expression,
                                 log_operand left, log_operand right, log_operand difference) {
    using namespace check_forms_impl;
    if (c != cmp_eq) {
        return report_compare(holds, site, c, expression, left, right);
    }
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    const_string texts[4];
    return write_equality(holds, frame, site, test_tools_impl::ct_decomposed_equality,
                          const_string(expression), texts, left, right, difference);
}

void print_difference(std::ostream& out, std::size_t position, log_operand left, log_operand right) {
    out << "Mismatch at position " << position << ": ";
    print_kept(out, left);
    out << " != ";
    print_kept(out, right);
}

pending_entry* report_compare(bool holds, check_site const& site, comparison c, char const* description_text,
                              log_operand left, log_operand right) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    if (holds) {
        return write_check(frame, site, {ct_condition, text_of(description_text), nullptr, 0, nullptr});
    }
    scratch_text message;
    std::ostream& out = message.stream();
    out << '[';
    print_operand(out, left);
    out << negated_operator(c);
    print_operand(out, right);
    out << ']';
    const_string const text = message.text();
    return write_check(frame, site, {ct_condition, const_string(description_text), nullptr, 0, &text});
}

pending_entry* report_close(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, char const* tolerance_expression, log_operand left,
                            log_operand right, log_operand tolerance) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    operand_texts values;
    values.add(left);
    values.add(right);
    values.add(tolerance);
    const_string const texts[6] = {const_string(left_expression),      values[0],
                                   const_string(right_expression),     values[1],
                                   const_string(tolerance_expression), values[2]};
    return write_check(frame, site, {ct_closeness, const_string(), texts, 6, nullptr});
}

pending_entry* report_small(bool holds, check_site const& site, char const* expression,
                            char const* tolerance_expression, log_operand value, log_operand tolerance) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    operand_texts values;
    values.add(value);
    values.add(tolerance);
    const_string const texts[4] = {const_string(expression), values[0], const_string(tolerance_expression),
                                   values[1]};
    return write_check(frame, site, {ct_smallness, const_string(), texts, 4, nullptr});
}

pending_entry* report_bitwise(check_site const& site, char const* left_expression,
                              char const* right_expression, unsigned long long left, unsigned long long right,
                              unsigned int width) {
    using namespace check_forms_impl;
    unsigned long long const mask = width >= 64 ? ~0ull : (1ull << width) - 1;
    unsigned long long const differing = (left ^ right) & mask;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(differing == 0, site.level, frame))
        return nullptr;
    const_string const texts[2] = {const_string(left_expression), const_string(right_expression)};
    if (differing == 0) {
        return write_check(frame, site, {ct_bitwise, const_string(), texts, 2, nullptr});
    }
    scratch_text message;
    message.stream() << "Mismatching bit positions:";
    char const* separator = " ";
    for (unsigned int bit = 0; bit < width; ++bit) {
        if (differing >> bit & 1u) {
            message.stream() << separator << bit;
            separator = ", ";
        }
    }
    const_string const text = message.text();
    return write_check(frame, site, {ct_bitwise, const_string(), texts, 2, &text});
}

pending_entry* report_predicate(predicate_result const& outcome, check_site const& site, char const* texts,
                                std::size_t count, log_operand const* values) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(outcome.holds(), site.level, frame))
        return nullptr;
    std::vector<std::string> const expressions = split_arguments(texts, count + 1);
    operand_texts value_texts;
    if (!outcome.holds())
        for (std::size_t i = 0; i < count; ++i)
            value_texts.add(values[i]);
    const_string pairs[10];
    for (std::size_t i = 0; i < count; ++i) {
        pairs[2 * i] = const_string(expressions[i + 1]);
        pairs[2 * i + 1] = outcome.holds() ? const_string() : value_texts[i];
    }
    const_string message;
    return write_check(
        frame, site,
        {ct_predicate_call, const_string(expressions[0]), pairs, 2 * count, message_of(outcome, message)});
}

void collection_mismatch(message_builder& message, check_site const& site, std::size_t position,
                         log_operand left, log_operand right) {
    using namespace check_forms_impl;
    std::ostream& out = message.stream().stream();
    separate_mismatch(out);
    out << "Mismatch at position " << position << ": ";
    try {
        print_operand(out, left);
        out << " != ";
        print_operand(out, right);
    } catch (...) {
        report_unwound(site, false);
        throw;
    }
}

void collection_size_mismatch(message_builder& message, std::size_t left_size, std::size_t right_size) {
    std::ostream& out = message.stream().stream();
    check_forms_impl::separate_mismatch(out);
    out << "Collections size mismatch: " << left_size << " != " << right_size;
}

pending_entry* report_collections(bool holds, check_site const& site, char const* left_begin,
                                  char const* left_end, char const* right_begin, char const* right_end,
                                  message_builder& message) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    const_string const texts[4] = {const_string(left_begin), const_string(left_end),
                                   const_string(right_begin), const_string(right_end)};
    const_string mismatches;
    if (!holds)
        mismatches = message.stream().text();
    return write_check(frame, site,
                       {ct_range_equality, const_string(), texts, 4, holds ? nullptr : &mismatches});
}

pending_entry* report_throw(throw_outcome outcome, check_site const& site, char const* statement,
                            char const* exception, char const* predicate) {
    using namespace check_forms_impl;
    bool const holds = outcome == to_thrown || outcome == to_no_throw_expected;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    scratch_text description;
    std::ostream& out = description.stream();
    out << statement;
    switch (outcome) {
    case to_nothing_thrown:
        out << " does not throw " << exception;
        break;
    case to_thrown:
        out << " throws " << exception;
        if (predicate)
            out << " satisfying " << predicate;
        break;
    case to_thrown_predicate_failed:
        out << " throws " << exception << " not satisfying " << predicate;
        break;
    case to_no_throw_expected:
        out << " throws no exception";
        break;
    }
    return write_check(frame, site, {ct_message_check, description.text(), nullptr, 0, nullptr});
}

pending_entry* report_unexpected_exception(check_site const& site, char const* statement) {
    using namespace check_forms_impl;
    scratch_text message;
    bool described = false;
    try {
        throw;
    } catch (execution_aborted const&) {
        // A failed critical check inside the statement ends the test case as it would elsewhere.
        throw;
    } catch (std::exception const& e) {
        message.stream() << "what(): " << e.what();
        described = true;
    } catch (...) {
    }
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(false, site.level, frame))
        return nullptr;
    scratch_text description;
    description.stream() << statement << " throws an exception";
    const_string const text = described ? message.text() : const_string();
    return write_check(frame, site,
                       {ct_message_check, description.text(), nullptr, 0, described ? &text : nullptr});
}

pending_entry* report_described(bool holds, check_site const& site, log_operand description) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    scratch_text text;
    print_operand(text.stream(), description);
    return write_check(frame, site, {ct_message_check, text.text(), nullptr, 0, nullptr});
}

pending_entry* report_that(bool holds, check_site const& site, char const* expression,
                           log_operand description, log_operand value, log_operand explanation) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(holds, site.level, frame))
        return nullptr;
    operand_texts texts;
    {
        scratch_text described;
        described.stream() << expression << " that ";
        print_operand(described.stream(), description);
        texts.add({&described, [](std::ostream& out, void const* d) {
                       out << static_cast<scratch_text const*>(d)->text();
                   }});
    }
    if (!holds)
        texts.add(value);
    if (!holds && explanation.print)
        texts.add(explanation);
    const_string const value_text = holds ? const_string() : texts[1];
    const_string const explained = !holds && explanation.print ? texts[2] : const_string();
    return write_check(
        frame, site,
        {test_tools_impl::ct_matcher, texts[0], &value_text, 1, explained.is_empty() ? nullptr : &explained});
}

caught_exception describe_caught_exception() {
    thread_local std::string type;
    thread_local std::string text;
    type = orvel::detail::current_exception_type();
    text.clear();
    bool has_text = true;
    char const* label = "text: ";
    try {
        throw;
    } catch (std::exception const& e) {
        text = e.what();
        label = "what(): ";
    } catch (char const* thrown) {
        has_text = thrown != nullptr;
        if (thrown)
            text = thrown;
    } catch (std::string const& thrown) {
        text = thrown;
    } catch (...) {
        has_text = orvel::detail::translate_current_exception(text);
    }
    return {unit_test::const_string(type), unit_test::const_string(text), has_text, label};
}

namespace check_forms_impl {

// A failed exception check: the description, and the caught exception's text after it when it has one.
pending_entry* report_caught(check_site const& site, scratch_text const& description,
                             caught_exception const& caught) {
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(false, site.level, frame))
        return nullptr;
    scratch_text message;
    message.stream() << caught.label << caught.text;
    const_string const text = message.text();
    return write_check(frame, site,
                       {ct_message_check, description.text(), nullptr, 0, caught.has_text ? &text : nullptr});
}

} // namespace check_forms_impl

pending_entry* report_other_exception(check_site const& site, char const* statement, char const* expected) {
    using namespace check_forms_impl;
    caught_exception const caught = describe_caught_exception();
    scratch_text description;
    description.stream() << statement << " throws "
                         << (caught.type.is_empty() ? const_string("an exception") : caught.type)
                         << " instead of " << expected;
    return report_caught(site, description, caught);
}

pending_entry* report_exception_predicate(check_site const& site, char const* statement,
                                          char const* exception, char const* predicate) {
    using namespace check_forms_impl;
    caught_exception const caught = describe_caught_exception();
    scratch_text description;
    description.stream() << statement << " throws " << exception << " not satisfying " << predicate;
    return report_caught(site, description, caught);
}

pending_entry* report_thrown_message(bool passed, check_site const& site, char const* statement,
                                     caught_exception const& caught, log_operand expected) {
    using namespace check_forms_impl;
    entry_frame frame;
    if (!test_tools_impl::decide_outcome(passed, site.level, frame))
        return nullptr;
    scratch_text description;
    std::ostream& out = description.stream();
    out << statement << " throws ";
    if (passed) {
        out << "an exception whose message ";
    } else {
        out << (caught.type.is_empty() ? const_string("an exception") : caught.type);
        if (caught.has_text) {
            out << " with the message ";
            print_quoted(out, caught.text.begin(), caught.text.size());
        } else {
            out << " with no message";
        }
        out << ", not one whose message ";
    }
    print_operand(out, expected);
    return write_check(frame, site, {ct_message_check, description.text(), nullptr, 0, nullptr});
}

void check_outcome::operator=(message_builder& message) {
    pending_entry* const pending = pending_;
    pending_ = nullptr;
    if (!pending)
        return;
    unit_test::const_string note;
    if (message.has_text())
        note = message.stream().text();
    check_forms_impl::write_pending(pending, note.is_empty() ? nullptr : &note);
}

// The message threw: the entry is written as it stands, and the exception goes on (a failed
// critical check's case ends by it).
void check_outcome::abandon() noexcept {
    pending_entry* const pending = pending_;
    pending_ = nullptr;
    try {
        pending->frame.effective_level = tl_check;
        check_forms_impl::write_pending(pending, nullptr);
    } catch (...) {
    }
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
