#ifndef ORVEL_TEST_IMPL_LEFT_ARGUMENTS_IPP
#define ORVEL_TEST_IMPL_LEFT_ARGUMENTS_IPP

#include <orvel/test/detail/parameter_values.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <orvel/test/detail/shortened_text.hpp>
#include <orvel/test/setup_error.hpp>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace arguments {

using runtime_config::parameter_description;

// Set by arguments_unread(): nothing in the program reads the arguments the library leaves.
bool s_unread = false;

// The parameters' descriptions, as a range.
struct description_range {
    parameter_description const* begin() const { return runtime_config::parameter_descriptions(); }
    parameter_description const* end() const {
        return runtime_config::parameter_descriptions() + runtime_config::parameter_description_count();
    }
};
description_range all_descriptions() { return {}; }

// A name as compared for the nearest option: lower case, '-' read as '_'.
std::string comparable(const_string name) {
    std::string out(name.begin(), name.end());
    for (char& c : out)
        c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number of insertions, deletions, substitutions and swaps of neighbours that turn a into b.
std::size_t edit_distance(std::string const& a, std::string const& b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t const cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

// What the library makes of an argument it left: nothing (an empty problem), or what is wrong
// with it and a hint; near when it is within two edits of an option the library reads.
struct judgement {
    std::string problem;
    std::string hint;
    bool near;
};

// Whether the option is also read alone, without "=value".
bool is_flag(parameter_description const& d) {
    return *d.value_form == '\0' || const_string(d.option) == "--list_content" ||
           const_string(d.option) == "--isolate";
}

// "did you mean OPTION?", or "did you mean OPTION=VALUE?" when a value is given.
std::string did_you_mean(parameter_description const& d, char const* value) {
    std::string text = std::string("did you mean ") + d.option;
    if (value != nullptr)
        text += '=' + shortened_text(const_string(value));
    return text + '?';
}

// The argument after an option written without "=", when it looks like the value written apart.
char const* value_apart(char const* next) {
    return next != nullptr && *next != '\0' && *next != '-' ? next : nullptr;
}

// The one-letter options that other programs take for these.
parameter_description const* short_form(char letter) {
    char const* const option = letter == 't'   ? "--run_test"
                               : letter == 'l' ? "--log_level"
                               : letter == 'h' ? "--help"
                                               : nullptr;
    if (option == nullptr)
        return nullptr;
    for (parameter_description const& d : all_descriptions())
        if (const_string(d.option) == option)
            return &d;
    return nullptr;
}

judgement judge(char const* arg, char const* next) {
    const_string const text(arg);
    if (text.size() < 2 || text[0] != '-')
        return {};
    bool const two_dashes = text[1] == '-';
    char const* const name_begin = arg + (two_dashes ? 2 : 1);
    char const* const equals = std::find(name_begin, text.end(), '=');
    const_string const name(name_begin, equals);
    if (name.is_empty())
        return {};
    std::string const shown = shortened_text(text);
    bool const has_value = equals != text.end();

    for (parameter_description const& d : all_descriptions()) {
        if (!two_dashes || name != const_string(d.option).trim_left(2))
            continue;
        if (*d.value_form == '\0' && has_value)
            return {shown + ": " + d.option + " takes no value", did_you_mean(d, nullptr), true};
        if (has_value || is_flag(d))
            return {shown + " repeats an option already given", "only the first counts", true};
        char const* const apart = value_apart(next);
        return {shown + " without a value after '='", did_you_mean(d, apart ? apart : d.value_form), true};
    }

    std::string const unknown = "unknown option " + shown;
    if (!two_dashes && name.size() == 1) {
        parameter_description const* const d = short_form(name[0]);
        char const* const apart = has_value || !d || *d->value_form == '\0' ? nullptr : value_apart(next);
        return {unknown, d ? did_you_mean(*d, apart) : "--help lists the options", false};
    }
    // Only names of about the same length can be near; the distance to the others is not worked out.
    constexpr std::size_t near_distance = 2;
    std::string const wanted = comparable(name);
    parameter_description const* nearest = nullptr;
    std::size_t nearest_distance = near_distance + 1;
    for (parameter_description const& d : all_descriptions()) {
        std::string const known = comparable(const_string(d.option).trim_left(2));
        if (wanted.size() > known.size() + near_distance || known.size() > wanted.size() + near_distance)
            continue;
        std::size_t const distance = edit_distance(wanted, known);
        if (distance < nearest_distance) {
            nearest = &d;
            nearest_distance = distance;
        }
    }
    if (nearest == nullptr)
        return {unknown, "--help lists the options", false};
    return {unknown, did_you_mean(*nearest, nullptr), true};
}

} // namespace arguments

void parameters::expect_arguments_read() { arguments::s_unread = false; }

} // namespace ut_detail

namespace runtime_config {

void arguments_unread() { ut_detail::arguments::s_unread = true; }

void check_left_arguments(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (const_string(argv[i]) == "--")
            return;
        ut_detail::arguments::judgement const judged =
            ut_detail::arguments::judge(argv[i], i + 1 < argc ? argv[i + 1] : nullptr);
        if (judged.problem.empty())
            continue;
        if (ut_detail::arguments::s_unread)
            throw setup_error(judged.problem + "; " + judged.hint);
        if (judged.near)
            std::cerr << "Orvel.Test warning: " << judged.problem << ", passed on to the program; "
                      << judged.hint << std::endl;
    }
}

} // namespace runtime_config
} // namespace unit_test
} // namespace orvel

#endif
