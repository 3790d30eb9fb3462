#ifndef ORVEL_TEST_IMPL_CHECK_FORMS_IPP
#define ORVEL_TEST_IMPL_CHECK_FORMS_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_forms.hpp>
#include <orvel/test/detail/check_scratch.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace check_forms {

using unit_test::const_string;

void print_operand(std::ostream& out, log_operand operand) { print_kept(out, operand); }

// The printed texts of a check's operands, composed one after another in one scratch stream.
class operand_texts {
public:
    void add(log_operand operand) {
        print_operand(scratch_.stream(), operand);
        ends_[count_++] = scratch_.text().size();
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

void separate_mismatch(unit_test::ut_detail::composed_text& message) {
    if (!message.text().is_empty())
        message.stream() << "; ";
}

} // namespace check_forms

pending_entry* report_condition(predicate_result const& outcome, check_site const& site,
                                char const* expression) {
    using namespace check_forms;
    entry_report const report(outcome.holds(), site);
    if (!report)
        return nullptr;
    const_string message;
    return report.write(
        {entry_form::condition, text_of(expression), nullptr, 0, message_of(outcome, message)});
}

pending_entry* report_message_pending(predicate_result const& outcome, check_site const& site,
                                      check_type form, message_builder& message) {
    using namespace check_forms;
    message.reported();
    entry_report const report(outcome.holds(), site);
    if (!report)
        return nullptr;
    const_string tail;
    return report.write(
        {form_of(form), const_string(message.stream().text()), nullptr, 0, message_of(outcome, tail)});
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
    log.unwritten_entry(check_forms::file_of(site), site.line, level_message);
    return true;
}

namespace check_forms {

// An equality's entry: the values when it failed, and what differs when that prints anything.
pending_entry* write_equality(bool holds, entry_report const& report, entry_form form,
                              const_string description, const_string (&texts)[4], log_operand left,
                              log_operand right, log_operand difference) {
    if (holds) {
        return report.write({form, description, texts, 4, nullptr});
    }
    operand_texts values;
    values.add(left);
    values.add(right);
    if (difference.print)
        values.add(difference);
    texts[1] = values[0];
    texts[3] = values[1];
    const_string const message = difference.print ? values[2] : const_string();
    return report.write({form, description, texts, 4, message.is_empty() ? nullptr : &message});
}

} // namespace check_forms

pending_entry* report_equal(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, log_operand left, log_operand right,
                            log_operand difference) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    const_string texts[4] = {text_of(left_expression), const_string(), text_of(right_expression),
                             const_string()};
    return write_equality(holds, report, entry_form::equality, const_string(), texts, left, right,
                          difference);
}

pending_entry* report_decomposed(bool holds, check_site const& site, comparison c, char const* expression,
                                 log_operand left, log_operand right, log_operand difference) {
    using namespace check_forms;
    if (c != cmp_eq) {
        return report_compare(holds, site, c, expression, left, right);
    }
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    const_string texts[4];
    return write_equality(holds, report, entry_form::decomposed_equality, const_string(expression), texts,
                          left, right, difference);
}

void print_difference(std::ostream& out, std::size_t position, log_operand left, log_operand right) {
    out << "Mismatch at position " << position << ": ";
    print_kept(out, left);
    out << " != ";
    print_kept(out, right);
}

pending_entry* report_compare(bool holds, check_site const& site, comparison c, char const* description_text,
                              log_operand left, log_operand right) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    if (holds) {
        return report.write({entry_form::condition, text_of(description_text), nullptr, 0, nullptr});
    }
    scratch_text message;
    std::ostream& out = message.stream();
    out << '[';
    print_operand(out, left);
    out << negated_operator(c);
    print_operand(out, right);
    out << ']';
    const_string const text = message.text();
    return report.write({entry_form::condition, const_string(description_text), nullptr, 0, &text});
}

pending_entry* report_close(bool holds, check_site const& site, char const* left_expression,
                            char const* right_expression, char const* tolerance_expression, log_operand left,
                            log_operand right, log_operand tolerance) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    operand_texts values;
    values.add(left);
    values.add(right);
    values.add(tolerance);
    const_string const texts[6] = {const_string(left_expression),      values[0],
                                   const_string(right_expression),     values[1],
                                   const_string(tolerance_expression), values[2]};
    return report.write({entry_form::closeness, const_string(), texts, 6, nullptr});
}

pending_entry* report_small(bool holds, check_site const& site, char const* expression,
                            char const* tolerance_expression, log_operand value, log_operand tolerance) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    operand_texts values;
    values.add(value);
    values.add(tolerance);
    const_string const texts[4] = {const_string(expression), values[0], const_string(tolerance_expression),
                                   values[1]};
    return report.write({entry_form::smallness, const_string(), texts, 4, nullptr});
}

pending_entry* report_bitwise(check_site const& site, char const* left_expression,
                              char const* right_expression, unsigned long long left, unsigned long long right,
                              unsigned int width) {
    using namespace check_forms;
    unsigned long long const mask = width >= 64 ? ~0ull : (1ull << width) - 1;
    unsigned long long const differing = (left ^ right) & mask;
    entry_report const report(differing == 0, site);
    if (!report)
        return nullptr;
    const_string const texts[2] = {const_string(left_expression), const_string(right_expression)};
    if (differing == 0) {
        return report.write({entry_form::bitwise, const_string(), texts, 2, nullptr});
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
    return report.write({entry_form::bitwise, const_string(), texts, 2, &text});
}

pending_entry* report_predicate(predicate_result const& outcome, check_site const& site, char const* texts,
                                std::size_t count, log_operand const* values) {
    using namespace check_forms;
    entry_report const report(outcome.holds(), site);
    if (!report)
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
    return report.write({entry_form::predicate_call, const_string(expressions[0]), pairs, 2 * count,
                         message_of(outcome, message)});
}

void collection_mismatch(message_builder& message, check_site const& site, std::size_t position,
                         log_operand left, log_operand right) {
    using namespace check_forms;
    std::ostream& out = message.stream().stream();
    separate_mismatch(message.stream());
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
    check_forms::separate_mismatch(message.stream());
    out << "Collections size mismatch: " << left_size << " != " << right_size;
}

pending_entry* report_collections(bool holds, check_site const& site, char const* left_begin,
                                  char const* left_end, char const* right_begin, char const* right_end,
                                  message_builder& message) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    const_string const texts[4] = {const_string(left_begin), const_string(left_end),
                                   const_string(right_begin), const_string(right_end)};
    const_string mismatches;
    if (!holds)
        mismatches = message.stream().text();
    return report.write(
        {entry_form::range_equality, const_string(), texts, 4, holds ? nullptr : &mismatches});
}

pending_entry* report_described(bool holds, check_site const& site, log_operand description) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
        return nullptr;
    scratch_text text;
    print_operand(text.stream(), description);
    return report.write({entry_form::message_check, text.text(), nullptr, 0, nullptr});
}

pending_entry* report_that(bool holds, check_site const& site, char const* expression,
                           log_operand description, log_operand value, log_operand explanation) {
    using namespace check_forms;
    entry_report const report(holds, site);
    if (!report)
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
    return report.write(
        {entry_form::matcher, texts[0], &value_text, 1, explained.is_empty() ? nullptr : &explained});
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
