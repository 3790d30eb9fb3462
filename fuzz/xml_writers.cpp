// print_escaped and the two XML writers over arbitrary names and messages. print_escaped must write
// exactly the reference escaping, which a parser reads back as the reference characters. Then a
// tree of the input's shape and names runs test cases that log entries, set checkpoints, make
// checks and throw exceptions with the input's texts, with the XML log at any threshold and the
// XML report at any level: both documents must parse and be valid against their schemas, and the
// names and exception texts read back must be the ones the run was given.
#include "fuzz_support.hpp"
#include "unit_pool.hpp"
#include "xml_reader.hpp"

#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

int test_main(int, char**) { return 0; }

namespace {

using namespace orvel::unit_test;
using orvel_fuzz::unit_pool;

// The last enumerator is the count of the kinds before it. consume_script draws from 0 to
// action_kinds - 1, so a new kind goes before it and needs its own case in run_script, where the
// default branch stands for act_require.
enum action_kind { act_entry, act_checkpoint, act_warn, act_check, act_require, action_kinds };

// One step of a test case body. All fields are drawn for each action, but file, line and level
// matter only to act_entry, and holds only to the three checks.
struct action {
    action_kind kind;
    std::string text;
    std::string file;
    unsigned long line;
    log_level level;
    bool holds;
};

enum ending_kind {
    end_return,
    end_runtime_error,
    end_c_string,
    end_std_string,
    end_execution_exception,
    ending_kinds
};

// What one test case does: its actions in order, then its ending. error_kind counts only for
// end_execution_exception, and text is unused when the body just returns.
struct script {
    std::vector<action> actions;
    ending_kind ending = end_return;
    orvel::execution_error error_kind = orvel::error_none;
    std::string text;
};

// Keyed by unit id and kept between inputs; the entry point assigns a new script to each case of
// the current tree before the run, so entries left by earlier inputs do no harm.
std::map<unit_id, script>& scripts() {
    static std::map<unit_id, script> the_scripts;
    return the_scripts;
}

// The pool gives this one body to its cases, and the id of the running case selects the script. An
// id with no entry would get a default script from operator[]: no actions and a normal return.
void run_script() {
    script const& s = scripts()[framework::current_test_case().identifier];
    for (action const& a : s.actions) {
        switch (a.kind) {
        case act_entry:
            unit_test_log << log::begin() << log::file(a.file) << log::line(a.line) << a.level << a.text
                          << log::end();
            break;
        case act_checkpoint:
            ORVEL_CHECKPOINT(a.text);
            break;
        case act_warn:
            ORVEL_WARN_MESSAGE(a.holds, a.text);
            break;
        case act_check:
            ORVEL_CHECK_MESSAGE(a.holds, a.text);
            break;
        default:
            // A failed requirement leaves the body here, so the later actions and the ending never
            // happen; aborts_quietly mirrors this for the expected log.
            ORVEL_REQUIRE_MESSAGE(a.holds, a.text);
            break;
        }
    }
    switch (s.ending) {
    case end_runtime_error:
        throw std::runtime_error(s.text);
    case end_c_string:
        // The thrown pointer must outlive the unwinding of this function. It does, because s
        // refers to the entry in the static map and not to a local copy.
        throw s.text.c_str();
    case end_std_string:
        throw s.text;
    case end_execution_exception:
        // The length is passed explicitly, so NULs inside the text stay part of the message,
        // unlike in the C string and runtime_error endings.
        throw orvel::execution_exception(s.error_kind, const_string(s.text.data(), s.text.size()));
    default:
        break;
    }
}

unit_pool& pool() {
    static unit_pool the_pool(run_script);
    return the_pool;
}

// consume_script indexes this table with 0 to 5, so that range must change along with the number
// of entries.
orvel::execution_error const s_error_kinds[] = {orvel::error_general,       orvel::error_cpp_exception,
                                                orvel::error_system,        orvel::error_timeout,
                                                orvel::error_general_fatal, orvel::error_system_fatal};

// Draws a script in a fixed order; changing the order gives saved inputs another meaning. Once the
// data runs out the provider returns range minimums and empty strings, so a short input yields no
// actions and end_return.
script consume_script(FuzzedDataProvider& in) {
    script s;
    std::size_t const count = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < count; ++i) {
        action a;
        a.kind = static_cast<action_kind>(in.ConsumeIntegralInRange<int>(0, action_kinds - 1));
        a.text = in.ConsumeRandomLengthString(64);
        a.file = in.ConsumeRandomLengthString(16);
        a.line = in.ConsumeIntegral<std::uint16_t>();
        a.level = static_cast<log_level>(in.ConsumeIntegralInRange<int>(level_success, level_nothing));
        a.holds = in.ConsumeBool();
        s.actions.push_back(a);
    }
    s.ending = static_cast<ending_kind>(in.ConsumeIntegralInRange<int>(0, ending_kinds - 1));
    s.error_kind = s_error_kinds[in.ConsumeIntegralInRange<std::size_t>(0, 5)];
    // Up to 700 characters, so that texts can pass the 511 character limit applied in
    // explanation_of.
    s.text = in.ConsumeRandomLengthString(700);
    return s;
}

// The characters up to the first NUL, as the monitor takes them from a C string.
std::string up_to_nul(std::string const& text) { return text.substr(0, text.find('\0')); }

// The explanation the monitor gives the error a script ends with: prefix and text, at most 511
// characters, or an execution_exception's own text.
std::string explanation_of(script const& s) {
    char const* prefix = "";
    switch (s.ending) {
    case end_runtime_error:
        prefix = "std::runtime_error: ";
        break;
    case end_c_string:
        prefix = "C string: ";
        break;
    case end_std_string:
        prefix = "std::string: ";
        break;
    default:
        // An execution_exception's text is neither prefixed nor cut. end_return also lands here,
        // but expect_log skips such scripts before asking.
        return s.text;
    }
    // The limit covers the prefix too: "C string: " takes 10 characters, so a text of 700 without
    // a NUL keeps its first 501.
    return (prefix + up_to_nul(s.text)).substr(0, 511);
}

orvel::execution_error kind_of(script const& s) {
    return s.ending == end_execution_exception ? s.error_kind : orvel::error_cpp_exception;
}

// The comparisons rely on the numeric order of the execution_error enumerators, as does the fatal
// test in expect_log.
log_level level_of(orvel::execution_error kind) {
    if (kind <= orvel::error_cpp_exception)
        return level_cpp_exception;
    if (kind <= orvel::error_timeout)
        return level_system_error;
    return level_fatal_error;
}

// True when some requirement fails, in which case the scripted exception is never thrown. Failed
// warnings and plain checks do not count, since the body goes on after them.
bool aborts_quietly(script const& s) {
    for (action const& a : s.actions)
        if (a.kind == act_require && !a.holds)
            return true;
    return false;
}

struct expected_log {
    std::vector<std::string> unit_names;
    std::vector<std::string> exception_names;
    std::vector<std::string> exception_texts;
};

// What the log must hold: the units in the order they run, up to the case whose fatal error
// stops the run, and the exceptions that reach the threshold.
expected_log expect_log(log_level threshold) {
    expected_log e;
    for (std::size_t const i : pool().preorder) {
        unit_pool::node const& n = pool().nodes[i];
        std::string const name =
            orvel_fuzz::normalise_attribute(orvel_fuzz::expected_xml_text(n.unit->unit_name).characters);
        // Names and exceptions are filtered separately: a high threshold can drop the unit
        // elements while exceptions are still logged.
        if (threshold <= level_test_suite)
            e.unit_names.push_back(name);
        if (n.is_suite)
            continue;
        script const& s = scripts()[n.unit->identifier];
        if (s.ending == end_return || aborts_quietly(s))
            continue;
        orvel::execution_error const kind = kind_of(s);
        if (threshold <= level_of(kind)) {
            e.exception_names.push_back(name);
            e.exception_texts.push_back(
                orvel_fuzz::normalise_line_ends(orvel_fuzz::expected_xml_text(explanation_of(s)).characters));
        }
        // This stands outside the threshold test because a fatal error stops the run even when its
        // own entry is too low to be logged.
        if (kind >= orvel::error_general_fatal)
            break;
    }
    return e;
}

// Collects names depth first, a unit before its members. Without detail only the starting unit is
// listed; with it, a skipped unit is named but its members are not. It reads the collected
// results, so it must be called after the run.
void report_names(std::size_t i, bool detailed, std::vector<std::string>& names) {
    unit_pool::node const& n = pool().nodes[i];
    names.push_back(
        orvel_fuzz::normalise_attribute(orvel_fuzz::expected_xml_text(n.unit->unit_name).characters));
    if (detailed && !results_collector.results(n.unit->identifier).skipped)
        for (std::size_t const m : n.members)
            report_names(m, detailed, names);
}

std::vector<std::string> attributes_of(orvel_fuzz::xml_document const& doc,
                                       std::vector<char const*> const& elements) {
    std::vector<xmlNodePtr> found;
    orvel_fuzz::find_elements(doc.root(), elements, found);
    std::vector<std::string> values;
    for (xmlNodePtr node : found)
        values.push_back(orvel_fuzz::attribute(node, "name"));
    return values;
}

// The brackets mark where each text ends, so an empty name still shows in a failure message.
std::string joined(std::vector<std::string> const& texts) {
    std::string out;
    for (std::string const& t : texts)
        out += "[" + orvel_fuzz::visible(t) + "]";
    return out;
}

void check_escaping(std::string const& text) {
    std::ostringstream out;
    print_escaped(out, const_string(text.data(), text.size()));
    orvel_fuzz::xml_text const expected = orvel_fuzz::expected_xml_text(text);
    FUZZ_CHECK(out.str() == expected.markup,
               "text: " + orvel_fuzz::visible(text) + "\nwritten: " + orvel_fuzz::visible(out.str()));
    // The same output goes into an attribute and into element content, since the escaping has to
    // serve both. The parser treats white space differently in the two, hence the two
    // normalisations below.
    orvel_fuzz::xml_document const doc("<a b=\"" + out.str() + "\">" + out.str() + "</a>");
    FUZZ_CHECK(doc.well_formed(), doc.errors() + orvel_fuzz::visible(out.str()));
    FUZZ_CHECK(orvel_fuzz::attribute(doc.root(), "b") == orvel_fuzz::normalise_attribute(expected.characters),
               orvel_fuzz::visible(text));
    FUZZ_CHECK(orvel_fuzz::own_text(doc.root()) == orvel_fuzz::normalise_line_ends(expected.characters),
               orvel_fuzz::visible(text));
}

// The streams are declared after the constructor but are already built when its body hands them
// out, as members are initialised first. The log and the reporter keep writing to them, so this
// object must outlive each run.
struct run_setup {
    run_setup() {
        framework::register_observer(results_collector);
        framework::register_observer(unit_test_log);
        unit_test_log.set_stream(log_out);
        unit_test_log.set_format(output_xml);
        results_reporter::set_stream(report_out);
        results_reporter::set_format(output_xml);
    }
    std::ostringstream log_out;
    std::ostringstream report_out;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Static, so the observers are registered once per process and not once per input.
    static run_setup setup;
    FuzzedDataProvider in(data, size);
    check_escaping(in.ConsumeRandomLengthString(256));

    log_level const threshold =
        static_cast<log_level>(in.ConsumeIntegralInRange<int>(level_success, level_nothing));
    report_level const report =
        static_cast<report_level>(in.ConsumeIntegralInRange<int>(report_confirm, report_detailed));
    // The tree comes first: the loop below needs its preorder and unit ids to draw a script for
    // each case.
    pool().build(in);
    for (std::size_t const i : pool().preorder)
        if (!pool().nodes[i].is_suite)
            scripts()[pool().nodes[i].unit->identifier] = consume_script(in);

    // Emptied for each input; otherwise the text would hold several documents in a row and fail to
    // parse.
    setup.log_out.str(std::string());
    setup.report_out.str(std::string());
    unit_test_log.set_threshold_level(threshold);
    framework::run(pool().root_id());
    results_reporter::make_report(report, pool().root_id());

    std::string const log_text = setup.log_out.str();
    orvel_fuzz::xml_document const log_doc(log_text);
    FUZZ_CHECK(log_doc.well_formed(), log_doc.errors() + orvel_fuzz::visible(log_text));
    FUZZ_CHECK(log_doc.valid(orvel_fuzz::log_schema()), log_doc.errors() + orvel_fuzz::visible(log_text));
    expected_log const e = expect_log(threshold);
    std::vector<std::string> const units = attributes_of(log_doc, {"TestSuite", "TestCase"});
    FUZZ_CHECK(units == e.unit_names, "expected " + joined(e.unit_names) + "\nactual " + joined(units));
    std::vector<xmlNodePtr> exceptions;
    orvel_fuzz::find_elements(log_doc.root(), {"Exception"}, exceptions);
    // Equal counts are needed before the loop indexes the expected lists. One comparison is
    // enough, because expect_log adds a name and a text together.
    FUZZ_CHECK(exceptions.size() == e.exception_texts.size(), orvel_fuzz::visible(log_text));
    for (std::size_t k = 0; k < exceptions.size(); ++k) {
        std::string const name = orvel_fuzz::attribute(exceptions[k], "name");
        std::string const text = orvel_fuzz::own_text(exceptions[k]);
        FUZZ_CHECK(name == e.exception_names[k], orvel_fuzz::visible(name));
        FUZZ_CHECK(text == e.exception_texts[k], "expected " + orvel_fuzz::visible(e.exception_texts[k]) +
                                                     "\nactual " + orvel_fuzz::visible(text));
    }

    std::string const report_text = setup.report_out.str();
    orvel_fuzz::xml_document const report_doc(report_text);
    FUZZ_CHECK(report_doc.well_formed(), report_doc.errors() + orvel_fuzz::visible(report_text));
    FUZZ_CHECK(report_doc.valid(orvel_fuzz::report_schema()),
               report_doc.errors() + orvel_fuzz::visible(report_text));
    std::vector<std::string> expected_report;
    // Levels below report_detailed are expected to name the root alone.
    report_names(pool().root, report == report_detailed, expected_report);
    std::vector<std::string> const reported = attributes_of(report_doc, {"TestSuite", "TestCase"});
    FUZZ_CHECK(reported == expected_report,
               "expected " + joined(expected_report) + "\nactual " + joined(reported));
    return 0;
}
