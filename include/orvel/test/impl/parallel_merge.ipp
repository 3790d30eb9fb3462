#ifndef ORVEL_TEST_IMPL_PARALLEL_MERGE_IPP
#define ORVEL_TEST_IMPL_PARALLEL_MERGE_IPP

#include <orvel/test/detail/parallel_supervisor.hpp>

#include <orvel/test/detail/entry_relay.hpp>
#include <orvel/test/detail/registered_observers.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parallel {

void supervisor::replay(message_reader& in) {
    std::vector<test_observer*> targets;
    for (test_observer* o : registered_observers())
        if (o != &unit_test_log && o != &results_collector)
            targets.push_back(o);
    unit_test_log_formatter* const formatter = &formatter_telling_observers();
    std::ostream discarded(nullptr);
    auto const notify = [&](auto event) {
        for (test_observer* o : targets)
            event(*o);
    };
    while (!in.done()) {
        record_kind const k = in.kind();
        switch (k) {
        case record_kind::unit_start:
        case record_kind::unit_finish:
        case record_kind::unit_skipped:
        case record_kind::unit_aborted: {
            test_unit const& tu = framework::get<test_unit>(static_cast<unit_id>(in.number()));
            if (k == record_kind::unit_start)
                notify([&](test_observer& o) { o.test_unit_start(tu); });
            else if (k == record_kind::unit_finish) {
                unsigned long const elapsed = static_cast<unsigned long>(in.number());
                notify([&](test_observer& o) { o.test_unit_finish(tu, elapsed); });
            } else if (k == record_kind::unit_skipped)
                notify([&](test_observer& o) { o.test_unit_skipped(tu); });
            else
                notify([&](test_observer& o) { o.test_unit_aborted(tu); });
            break;
        }
        case record_kind::test_aborted:
            notify([](test_observer& o) { o.test_aborted(); });
            break;
        case record_kind::assertion_failed:
            notify([](test_observer& o) { o.assertion_result(false); });
            break;
        case record_kind::exception_caught: {
            execution_error const kind = static_cast<execution_error>(in.number());
            std::string const text = in.text();
            execution_exception const ex(kind, const_string(text));
            notify([&](test_observer& o) { o.exception_caught(ex); });
            break;
        }
        case record_kind::log_exception: {
            log_checkpoint_data checkpoint;
            checkpoint.file_name = in.text();
            checkpoint.line_number = static_cast<unsigned long>(in.number());
            checkpoint.message_text = in.text();
            std::string const reason = in.text();
            formatter->log_exception(discarded, checkpoint, const_string(reason));
            break;
        }
        case record_kind::entry_start: {
            std::string const file = in.text();
            log_entry_data entry;
            entry.file_name = const_string(file);
            entry.line_number = static_cast<unsigned long>(in.number());
            entry.entry_level = static_cast<log_level>(in.number());
            auto const kind = static_cast<unit_test_log_formatter::log_entry_types>(in.number());
            formatter->log_entry_start(discarded, entry, kind);
            break;
        }
        case record_kind::entry_value: {
            std::string const fragment = in.text();
            formatter->log_entry_value(discarded, const_string(fragment));
            break;
        }
        case record_kind::entry_context: {
            std::string const line = in.text();
            formatter->log_entry_context(discarded, const_string(line));
            break;
        }
        case record_kind::entry_finish:
            formatter->log_entry_finish(discarded);
            break;
        }
    }
}

void write_whole(std::ostream& os, std::string const& text) {
    if (text.empty())
        return;
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    os.flush();
}

void supervisor::merge(test_case const& tc, outcome const& o) {
    message_reader in(o.message);
    in.number();
    in.number();
    test_results const record = read_results(in);
    write_whole(std::cout, in.text());
    write_whole(std::cerr, in.text());
    results_collector.restore_results(tc.identifier, record);
    replay(in);
}

// A case whose worker ended: what it printed, then a fatal error naming the cause, as the
// observers see a case that a fatal error ended.
void supervisor::merge_lost(test_case const& tc, outcome const& o) {
    write_whole(std::cout, o.out_text);
    write_whole(std::cerr, o.err_text);
    std::list<test_observer*> const& observers = registered_observers();
    log_level const threshold = unit_test_log.threshold_level();
    for (test_observer* ob : observers) {
        if (ob == &unit_test_log) {
            // The worker has logged the case's start.
            unit_test_log.set_threshold_level(level_nothing);
            ob->test_unit_start(tc);
            unit_test_log.set_threshold_level(threshold);
        } else if (ob != &results_collector) {
            ob->test_unit_start(tc);
        }
    }
    execution_exception const ex(error_system_fatal, const_string(o.cause));
    test_results record;
    record.skipped = false;
    record.expected_failures = tc.expected_failures;
    record.aborted = true;
    // As an aborted case that finishes: its expected failures count as met.
    record.assertions_passed = 1;
    results_collector.restore_results(tc.identifier, record);
    for (test_observer* ob : observers)
        if (ob != &results_collector) {
            ob->exception_caught(ex);
            ob->test_unit_aborted(tc);
        }
    for (test_observer* ob : observers)
        if (ob != &results_collector)
            ob->test_aborted();
    for (test_observer* ob : observers)
        if (ob != &results_collector)
            ob->test_unit_finish(tc, 0);
}

} // namespace parallel
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
