#ifndef ORVEL_TEST_IMPL_TEST_LISTING_IPP
#define ORVEL_TEST_IMPL_TEST_LISTING_IPP

#include <orvel/test/test_listing.hpp>

#include <orvel/test/framework.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace orvel {
namespace unit_test {

namespace ut_detail {
namespace listing {

// Walks the selected units in declared order, keeping the path of the suite being walked; each
// line is composed in one buffer, which the stream receives in one write.
class lister {
public:
    lister(std::ostream& os, bool paths) : os_(os), paths_(paths) {}

    void list(test_suite const& root) {
        if (!paths_)
            write_tree_line(root, 0);
        list_members(root, 1);
    }

private:
    void list_members(test_suite const& ts, std::size_t depth) {
        for (unit_id const id : ts.children) {
            test_unit const& member = framework::get<test_unit>(id);
            if (!member.selected)
                continue;
            if (!paths_)
                write_tree_line(member, depth);
            if (member.unit_type == unit_type_case) {
                if (paths_)
                    write_path_line(member);
                continue;
            }
            std::size_t const length = path_.size();
            path_ += ut_detail::escape_path_name(member.unit_name);
            path_ += '/';
            list_members(static_cast<test_suite const&>(member), depth + 1);
            path_.resize(length);
        }
    }

    void write_path_line(test_unit const& tc) {
        line_.assign(path_);
        line_ += ut_detail::escape_path_name(tc.unit_name);
        line_ += '\n';
        os_ << line_;
    }

    void write_tree_line(test_unit const& tu, std::size_t depth) {
        line_.assign(depth * 4, ' ');
        line_ += tu.unit_name;
        if (tu.unit_type == unit_type_suite)
            line_ += '/';
        if (tu.time_limit != 0)
            line_ += " [time limit: " + std::to_string(tu.time_limit) + " s]";
        // A suite's count is the sum of its members', so only a test case's own is shown.
        if (tu.expected_failures != 0 && tu.unit_type == unit_type_case)
            line_ += " [expected failures: " + std::to_string(tu.expected_failures) + "]";
        for (std::string const& label : tu.labels)
            line_ += " [@" + label + "]";
        if (tu.disabled)
            line_ += " [disabled]";
        line_ += '\n';
        os_ << line_;
    }

    std::ostream& os_;
    bool const paths_;
    std::string path_;
    std::string line_;
};

// The text as a JSON string: quotes, backslashes and control characters escaped, other bytes as
// they are (UTF-8 passes through).
void append_json_string(std::string& out, std::string const& text) {
    static char const hex[] = "0123456789abcdef";
    out += '"';
    for (char const c : text) {
        unsigned char const byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Walks the selected units in declared order and writes each test case as one element of the
// "cases" array; the labels and the disabled state of the suites around a case are its own too.
class json_lister {
public:
    json_lister(std::ostream& os, unsigned int default_time_limit)
        : os_(os), default_time_limit_(default_time_limit) {}

    void list(test_suite const& root) {
        out_ = "{\n  \"program\": ";
        append_json_string(out_, root.unit_name);
        out_ += ",\n  \"cases\": [";
        enter(root);
        list_members(root);
        out_ += cases_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
        os_ << out_;
    }

private:
    void enter(test_unit const& suite) {
        for (std::string const& label : suite.labels)
            labels_.push_back(label);
        disabled_depth_ += suite.is_disabled() ? 1 : 0;
    }

    void list_members(test_suite const& ts) {
        for (unit_id const id : ts.children) {
            test_unit const& member = framework::get<test_unit>(id);
            if (!member.selected)
                continue;
            if (member.unit_type == unit_type_case) {
                write_case(member);
                continue;
            }
            std::size_t const labels = labels_.size();
            std::size_t const disabled = disabled_depth_;
            enter(member);
            list_members(static_cast<test_suite const&>(member));
            labels_.resize(labels);
            disabled_depth_ = disabled;
        }
    }

    void write_case(test_unit const& tc) {
        out_ += cases_++ == 0 ? "\n    {" : ",\n    {";
        out_ += "\"path\": ";
        append_json_string(out_, tc.full_path());
        out_ += ", \"name\": ";
        append_json_string(out_, tc.unit_name);
        char const* file = nullptr;
        std::size_t line = 0;
        if (ut_detail::declaration_of(tc.identifier, file, line)) {
            out_ += ", \"file\": ";
            append_json_string(out_, file);
            out_ += ", \"line\": " + std::to_string(line);
        } else {
            out_ += ", \"file\": null, \"line\": null";
        }
        out_ += ", \"labels\": [";
        std::vector<std::string> labels = labels_;
        labels.insert(labels.end(), tc.labels.begin(), tc.labels.end());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (std::find(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(i), labels[i]) !=
                labels.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            if (out_.back() != '[')
                out_ += ", ";
            append_json_string(out_, labels[i]);
        }
        out_ += "], \"time_limit\": ";
        out_ += std::to_string(tc.time_limit != 0 ? tc.time_limit : default_time_limit_);
        out_ += ", \"expected_failures\": " + std::to_string(tc.expected_failures);
        out_ += ", \"disabled\": ";
        out_ += disabled_depth_ > 0 || tc.is_disabled() ? "true" : "false";
        out_ += '}';
    }

    std::ostream& os_;
    unsigned int const default_time_limit_;
    std::string out_;
    std::size_t cases_ = 0;
    std::vector<std::string> labels_;
    std::size_t disabled_depth_ = 0;
};

} // namespace listing
} // namespace ut_detail

void list_test_tree(std::ostream& os, test_suite const& root) {
    ut_detail::listing::lister(os, false).list(root);
    os.flush();
}

void list_test_paths(std::ostream& os, test_suite const& root) {
    ut_detail::listing::lister(os, true).list(root);
    os.flush();
}

void list_test_json(std::ostream& os, test_suite const& root, unsigned int default_time_limit) {
    ut_detail::listing::json_lister(os, default_time_limit).list(root);
    os.flush();
}

} // namespace unit_test
} // namespace orvel

#endif
