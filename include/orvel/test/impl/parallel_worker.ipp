#ifndef ORVEL_TEST_IMPL_PARALLEL_WORKER_IPP
#define ORVEL_TEST_IMPL_PARALLEL_WORKER_IPP

#include <orvel/test/detail/parallel_supervisor.hpp>

#include <orvel/test/detail/parallel_run.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_checkpoint_data.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_parameters.hpp>

#include <cstdint>
#include <memory>
#include <ostream>

#include <unistd.h>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace parallel {

// Records the observer events of a case in a worker.
class event_recorder : public test_observer {
public:
    explicit event_recorder(message_writer& out) : out_(out) {}

    void test_aborted() override { out_.kind(record_kind::test_aborted); }
    void test_unit_start(test_unit const& tu) override { unit(record_kind::unit_start, tu); }
    void test_unit_finish(test_unit const& tu, unsigned long elapsed) override {
        unit(record_kind::unit_finish, tu);
        out_.number(elapsed);
    }
    void test_unit_skipped(test_unit const& tu) override { unit(record_kind::unit_skipped, tu); }
    void test_unit_aborted(test_unit const& tu) override { unit(record_kind::unit_aborted, tu); }
    void assertion_result(bool passed) override {
        if (!passed)
            out_.kind(record_kind::assertion_failed);
    }
    void exception_caught(execution_exception const& ex) override {
        out_.kind(record_kind::exception_caught);
        out_.number(static_cast<std::uint64_t>(ex.kind));
        out_.text(ex.explanation);
    }
    bool wants_passed_assertions() const override { return false; }
    bool wants_finished_entries() const override { return false; }

private:
    void unit(record_kind k, test_unit const& tu) {
        out_.kind(k);
        out_.number(tu.identifier);
    }

    message_writer& out_;
};

// The log's formatter in a worker: writes as the run's format does and records the entries.
class recording_formatter : public unit_test_log_formatter {
public:
    recording_formatter(unit_test_log_formatter* inner, message_writer& out) : inner_(inner), out_(out) {}

    void log_start(std::ostream& os, unsigned long case_count) override { inner_->log_start(os, case_count); }
    void log_finish(std::ostream& os) override { inner_->log_finish(os); }
    void log_build_info(std::ostream& os) override { inner_->log_build_info(os); }
    void test_unit_start(std::ostream& os, test_unit const& tu) override { inner_->test_unit_start(os, tu); }
    void test_unit_finish(std::ostream& os, test_unit const& tu, unsigned long duration) override {
        inner_->test_unit_finish(os, tu, duration);
    }
    void test_unit_skipped(std::ostream& os, test_unit const& tu) override {
        inner_->test_unit_skipped(os, tu);
    }
    void log_exception(std::ostream& os, log_checkpoint_data const& checkpoint,
                       const_string reason) override {
        out_.kind(record_kind::log_exception);
        out_.text(checkpoint.file_name);
        out_.number(checkpoint.line_number);
        out_.text(checkpoint.message_text);
        out_.text(reason);
        inner_->log_exception(os, checkpoint, reason);
    }
    void log_entry_start(std::ostream& os, log_entry_data const& entry, log_entry_types kind) override {
        out_.kind(record_kind::entry_start);
        out_.text(entry.file_name);
        out_.number(entry.line_number);
        out_.number(static_cast<std::uint64_t>(entry.entry_level));
        out_.number(static_cast<std::uint64_t>(kind));
        inner_->log_entry_start(os, entry, kind);
    }
    void log_entry_value(std::ostream& os, const_string fragment) override {
        out_.kind(record_kind::entry_value);
        out_.text(fragment);
        inner_->log_entry_value(os, fragment);
    }
    void log_entry_context(std::ostream& os, const_string context_text) override {
        out_.kind(record_kind::entry_context);
        out_.text(context_text);
        inner_->log_entry_context(os, context_text);
    }
    void log_entry_finish(std::ostream& os) override {
        out_.kind(record_kind::entry_finish);
        inner_->log_entry_finish(os);
    }
    bool flushes_lines() const override { return inner_->flushes_lines(); }

private:
    std::unique_ptr<unit_test_log_formatter> inner_;
    message_writer& out_;
};

[[noreturn]] void worker_loop(int channel, int out_fd, int err_fd) {
    message_writer records;
    event_recorder recorder(records);
    framework::reset_observers();
    framework::register_observer(results_collector);
    framework::register_observer(unit_test_log);
    framework::register_observer(recorder);
    unit_test_log_formatter* const inner =
        runtime_config::log_format() == output_xml
            ? static_cast<unit_test_log_formatter*>(new output::xml_log_formatter)
            : new output::compiler_log_formatter;
    unit_test_log.set_formatter(new recording_formatter(inner, records));
    for (;;) {
        std::uint64_t id = 0;
        if (!receive_all(channel, reinterpret_cast<char*>(&id), sizeof id))
            ::_exit(0);
        test_case const& tc = framework::get<test_case>(static_cast<unit_id>(id));
        records.bytes().clear();
        bool const fatal = run_case_here(tc);
        flush_standard_streams();
        message_writer message;
        message.number(0);
        message.number(id);
        message.number(fatal ? 1 : 0);
        write_results(message, results_collector.results(tc.identifier));
        message.text(take_output(out_fd));
        message.text(take_output(err_fd));
        message.bytes().append(records.bytes());
        if (!send_message(channel, message.bytes()) || fatal)
            ::_exit(0);
    }
}

} // namespace parallel
} // namespace ut_detail
} // namespace unit_test
} // namespace orvel

#endif
