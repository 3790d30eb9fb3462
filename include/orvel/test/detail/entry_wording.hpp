#ifndef ORVEL_TEST_DETAIL_ENTRY_WORDING_HPP
#define ORVEL_TEST_DETAIL_ENTRY_WORDING_HPP

// The wording of each form of a check's entry, as pieces of text picked for each outcome when the
// library is compiled. Only the entry writer (impl/check_entry.ipp) includes this header.

#include <orvel/test/detail/check_entry.hpp>

#include <cstddef>

namespace orvel {
namespace test_tools {
namespace tt_detail {
namespace entry_writing {

// A piece of an entry's wording: a fixed text, the frame's prefix or suffix, the description, one
// of the form's texts, or the argument expressions or values of a predicate call; written always,
// only when the check passed, or only when it failed.
enum piece_kind : unsigned char {
    pk_literal,
    pk_prefix,
    pk_suffix,
    pk_description,
    pk_text,
    pk_expressions,
    pk_values
};
enum piece_when : unsigned char { pw_always, pw_passed, pw_failed };

struct piece {
    piece_when when;
    piece_kind kind;
    unsigned char index;
    fixed_text literal;
};

template <std::size_t N>
constexpr piece literal(char const (&text)[N], piece_when when = pw_always) {
    return {when, pk_literal, 0, text};
}
constexpr piece text(unsigned char index, piece_when when = pw_always) { return {when, pk_text, index, {}}; }
constexpr piece prefix{pw_always, pk_prefix, 0, {}};
constexpr piece suffix{pw_always, pk_suffix, 0, {}};
constexpr piece description{pw_always, pk_description, 0, {}};

constexpr piece condition_wording[] = {prefix, description, suffix};
constexpr piece message_check_wording[] = {
    {pw_passed, pk_prefix, 0, {}}, literal("'", pw_passed),       {pw_passed, pk_description, 0, {}},
    literal("'", pw_passed),       {pw_passed, pk_suffix, 0, {}}, {pw_failed, pk_description, 0, {}}};
constexpr piece equality_wording[] = {prefix,
                                      text(0),
                                      literal(" == "),
                                      text(2),
                                      suffix,
                                      literal(" [", pw_failed),
                                      text(1, pw_failed),
                                      literal(" != ", pw_failed),
                                      text(3, pw_failed),
                                      literal("]", pw_failed)};
constexpr piece closeness_wording[] = {literal("difference between "),
                                       text(0),
                                       literal("{"),
                                       text(1),
                                       literal("}"),
                                       literal(" and "),
                                       text(2),
                                       literal("{"),
                                       text(3),
                                       literal("}"),
                                       literal(" exceeds ", pw_failed),
                                       literal(" doesn't exceed ", pw_passed),
                                       text(5),
                                       literal("%")};
constexpr piece smallness_wording[] = {literal("absolute value of "),
                                       text(0),
                                       literal("{"),
                                       text(1),
                                       literal("}"),
                                       literal(" exceeds ", pw_failed),
                                       literal(" doesn't exceed ", pw_passed),
                                       text(3)};
constexpr piece bitwise_wording[] = {prefix, text(0), literal(" =.= "), text(1), suffix};
constexpr piece predicate_call_wording[] = {prefix,
                                            description,
                                            literal("( "),
                                            {pw_always, pk_expressions, 0, {}},
                                            literal(" )"),
                                            suffix,
                                            literal(" for ( ", pw_failed),
                                            {pw_failed, pk_values, 0, {}},
                                            literal(" )", pw_failed)};
// An equality written as a condition: its text, then the values as ORVEL_CHECK_EQUAL shows them.
constexpr piece decomposed_equality_wording[] = {prefix,
                                                 description,
                                                 suffix,
                                                 literal(" [", pw_failed),
                                                 text(1, pw_failed),
                                                 literal(" != ", pw_failed),
                                                 text(3, pw_failed),
                                                 literal("]", pw_failed)};
// A value checked by a matcher: the value's expression and the matcher's description as one
// text, then the value when it failed.
constexpr piece matcher_wording[] = {
    prefix, description, suffix, literal(" [", pw_failed), text(0, pw_failed), literal("]", pw_failed)};
constexpr piece range_equality_wording[] = {prefix,  literal("{ "),       text(0), literal(", "),
                                            text(1), literal(" } == { "), text(2), literal(", "),
                                            text(3), literal(" }"),       suffix};

// The pieces of a wording that one outcome writes, picked when the library is compiled, so that
// writing an entry tests no piece for its outcome.
template <std::size_t N>
struct outcome_pieces {
    piece pieces[N];
    std::size_t count;
};

template <std::size_t N>
constexpr outcome_pieces<N> pieces_for(piece const (&all)[N], bool passed) {
    outcome_pieces<N> picked{};
    for (std::size_t i = 0; i < N; ++i)
        if (all[i].when == pw_always || (all[i].when == pw_passed) == passed)
            picked.pieces[picked.count++] = all[i];
    return picked;
}

template <auto const& Wording, bool Passed>
constexpr auto picked_pieces = pieces_for(Wording, Passed);

// The pieces of a form framed by prefix and suffix for each outcome.
struct form_wording {
    piece const* pieces[2];
    std::size_t piece_count[2];
};

template <auto const& Wording>
constexpr form_wording wording_of() {
    return {{picked_pieces<Wording, false>.pieces, picked_pieces<Wording, true>.pieces},
            {picked_pieces<Wording, false>.count, picked_pieces<Wording, true>.count}};
}

// In the order of entry_form. The log message and the checkpoint have no framed entry.
constexpr form_wording wordings[] = {
    wording_of<condition_wording>(),
    wording_of<message_check_wording>(),
    wording_of<equality_wording>(),
    wording_of<closeness_wording>(),
    wording_of<smallness_wording>(),
    wording_of<bitwise_wording>(),
    {{nullptr, nullptr}, {0, 0}},
    {{nullptr, nullptr}, {0, 0}},
    wording_of<predicate_call_wording>(),
    wording_of<range_equality_wording>(),
    wording_of<decomposed_equality_wording>(),
    wording_of<matcher_wording>(),
};
static_assert(sizeof wordings / sizeof wordings[0] == static_cast<std::size_t>(entry_form::none),
              "one wording per written form");

} // namespace entry_writing
} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
