// A tree whose cases write every kind of log entry, set a checkpoint that outlives its case, throw,
// fail a critical check and are skipped, with names and messages holding text that XML cannot
// take as it stands (control bytes, bytes that are not UTF-8, markup characters).
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <stdexcept>

namespace {

using namespace orvel::test_tools::tt_detail;

void check(bool holds, tool_level level, check_type form, char const* text, unsigned int line) {
    orvel::wrap_stringstream description;
    description << text;
    check_impl(holds, description, "log_tree.cpp", line, level, form, 0);
}

void every_entry_kind() {
    check(true, tl_check, ct_condition, "1 < 2", 10);
    check(false, tl_warning, ct_log_message, "a free message", 11);
    check(false, tl_warning, ct_condition, "size() > 0", 12);
    check(false, tl_check, ct_condition, "a && b", 13);
    orvel::wrap_stringstream description;
    check_impl(false, description, "log\\dir\\tree.cpp", 14, tl_check, ct_equality, 0, "left", "\"1\"",
               "right", "'2'");
}

void hostile_text() {
    check(false, tl_check, ct_message_check, "colour \x1b[31mred\x1b[0m, tab\there, bell \x07", 20);
    check(false, tl_check, ct_message_check,
          "U+FFFE \xef\xbf\xbe, lone \x80, overlong \xc0\xaf, surrogate \xed\xa0\x80, \xff, fine "
          "\xc3\xa9\xe2\x82\xac",
          21);
}

void sets_checkpoint() { check(true, tl_check, ct_checkpoint, "set in sets_checkpoint", 30); }

void throws() { throw std::runtime_error("thrown <here> & \"now\""); }

void fails_critically() {
    check(false, tl_critical, ct_condition, "ready()", 40);
    check(false, tl_check, ct_condition, "never reached", 41);
}

void never_runs() { check(false, tl_check, ct_condition, "skipped case ran", 50); }

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Log tree");
    test_case* const first = new test_case("every_entry_kind", every_entry_kind);
    master->add(first);

    test_suite* const inner = new test_suite("inner <&> \"\x01\"");
    inner->add(new test_case("hostile \xff\x1b name", hostile_text));
    inner->add(new test_case("sets_checkpoint", sets_checkpoint));
    inner->add(new test_case("throws", throws));
    master->add(inner);

    master->add(new test_case("fails_critically", fails_critically));
    test_case* const skipped = new test_case("never_runs", never_runs);
    skipped->depends_on(first);
    master->add(skipped);
    return master;
}
