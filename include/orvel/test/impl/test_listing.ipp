#ifndef ORVEL_TEST_IMPL_TEST_LISTING_IPP
#define ORVEL_TEST_IMPL_TEST_LISTING_IPP

#include <orvel/test/test_listing.hpp>

#include <orvel/test/framework.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <ostream>
#include <string>

namespace orvel {
namespace unit_test {

namespace listing_detail {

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

} // namespace listing_detail

void list_test_tree(std::ostream& os, test_suite const& root) {
    listing_detail::lister(os, false).list(root);
    os.flush();
}

void list_test_paths(std::ostream& os, test_suite const& root) {
    listing_detail::lister(os, true).list(root);
    os.flush();
}

} // namespace unit_test
} // namespace orvel

#endif
