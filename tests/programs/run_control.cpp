// A test program for selecting, listing and sharding: ten test cases in nested suites, one of
// them failing, one with a time limit and a label, one with an expected failure, one disabled,
// and one that leaves a file behind in the scratch directory and says so when it runs.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void check(bool holds, char const* expression, std::size_t line) {
    orvel::wrap_stringstream description;
    description << expression;
    orvel::test_tools::tt_detail::check_impl(holds, description, "run_control.cpp", line,
                                             orvel::test_tools::tt_detail::tl_check,
                                             orvel::test_tools::tt_detail::ct_condition, 0);
}

void passes() { check(true, "true", 1); }
void fails() { check(1 + 1 == 3, "1 + 1 == 3", 2); }
void fails_as_expected() { check(false, "expected to fail", 3); }

void writes_file() {
    char const* const dir = std::getenv("ORVEL_GOLDEN_TMP");
    std::ofstream(std::string(dir ? dir : ".") + "/writes_file.ran") << "ran\n";
    std::cout << "writes_file: the file is written" << std::endl;
    check(true, "file written", 4);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    using namespace orvel::unit_test;
    test_suite* const master = new test_suite("Run control");

    test_suite* const parsing = new test_suite("parsing");
    parsing->add(new test_case("empty_input", passes));
    parsing->add(new test_case("single_word", passes));
    parsing->add(new test_case("many_words", passes));
    test_suite* const errors = new test_suite("errors");
    errors->add(new test_case("unclosed_quote", passes));
    errors->add(new test_case("bad_escape", fails_as_expected), 1);
    parsing->add(errors);
    master->add(parsing);

    test_suite* const printing = new test_suite("printing");
    printing->add(new test_case("plain, simple", passes));
    printing->add(new test_case("escaped", fails));
    master->add(printing);

    test_case* const writes = new test_case("writes_file", writes_file);
    writes->labels.push_back("io");
    master->add(writes);

    test_suite* const slow = new test_suite("slow");
    test_case* const waits = new test_case("waits", passes);
    waits->labels.push_back("slow");
    waits->labels.push_back("io");
    slow->add(waits, 0, 30);
    master->add(slow);

    test_case* const flaky = new test_case("flaky", fails);
    flaky->disabled = true;
    master->add(flaky);
    return master;
}
