#ifndef ORVEL_TEST_IMPL_EXCEPTION_CHECKS_IPP
#define ORVEL_TEST_IMPL_EXCEPTION_CHECKS_IPP

#include <orvel/test/detail/check_entry.hpp>
#include <orvel/test/detail/check_scratch.hpp>
#include <orvel/test/detail/exception_checks.hpp>
#include <orvel/test/exception_translator.hpp>
#include <orvel/test/execution_monitor.hpp>

#include <exception>
#include <ostream>
#include <string>

namespace orvel {
namespace test_tools {
namespace tt_detail {

pending_entry* report_throw(throw_outcome outcome, check_site const& site, char const* statement,
                            char const* exception, char const* predicate) {
    bool const holds = outcome == to_thrown || outcome == to_no_throw_expected;
    entry_report const report(holds, site);
    if (!report)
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
    return report.write({entry_form::message_check, description.text(), nullptr, 0, nullptr});
}

pending_entry* report_unexpected_exception(check_site const& site, char const* statement) {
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
    entry_report const report(false, site);
    if (!report)
        return nullptr;
    scratch_text description;
    description.stream() << statement << " throws an exception";
    unit_test::const_string const text = described ? message.text() : unit_test::const_string();
    return report.write(
        {entry_form::message_check, description.text(), nullptr, 0, described ? &text : nullptr});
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

namespace exception_checks {

// A failed exception check: the description, and the caught exception's text after it when it has one.
pending_entry* report_caught(check_site const& site, scratch_text const& description,
                             caught_exception const& caught) {
    entry_report const report(false, site);
    if (!report)
        return nullptr;
    scratch_text message;
    message.stream() << caught.label << caught.text;
    unit_test::const_string const text = message.text();
    return report.write(
        {entry_form::message_check, description.text(), nullptr, 0, caught.has_text ? &text : nullptr});
}

} // namespace exception_checks

pending_entry* report_other_exception(check_site const& site, char const* statement, char const* expected) {
    caught_exception const caught = describe_caught_exception();
    scratch_text description;
    description.stream() << statement << " throws "
                         << (caught.type.is_empty() ? unit_test::const_string("an exception") : caught.type)
                         << " instead of " << expected;
    return exception_checks::report_caught(site, description, caught);
}

pending_entry* report_exception_predicate(check_site const& site, char const* statement,
                                          char const* exception, char const* predicate) {
    caught_exception const caught = describe_caught_exception();
    scratch_text description;
    description.stream() << statement << " throws " << exception << " not satisfying " << predicate;
    return exception_checks::report_caught(site, description, caught);
}

pending_entry* report_thrown_message(bool passed, check_site const& site, char const* statement,
                                     caught_exception const& caught, log_operand expected) {
    entry_report const report(passed, site);
    if (!report)
        return nullptr;
    scratch_text description;
    std::ostream& out = description.stream();
    out << statement << " throws ";
    if (passed) {
        out << "an exception whose message ";
    } else {
        out << (caught.type.is_empty() ? unit_test::const_string("an exception") : caught.type);
        if (caught.has_text) {
            out << " with the message ";
            print_quoted(out, caught.text.begin(), caught.text.size());
        } else {
            out << " with no message";
        }
        out << ", not one whose message ";
    }
    print_kept(out, expected);
    return report.write({entry_form::message_check, description.text(), nullptr, 0, nullptr});
}

} // namespace tt_detail
} // namespace test_tools
} // namespace orvel

#endif
