#ifndef ORVEL_TEST_IMPL_RESULTS_REPORTER_IPP
#define ORVEL_TEST_IMPL_RESULTS_REPORTER_IPP

#include <orvel/test/format_state_saver.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/output/plain_report_formatter.hpp>
#include <orvel/test/output/xml_report_formatter.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstddef>
#include <iostream>
#include <locale>
#include <memory>
#include <streambuf>

namespace orvel {
namespace unit_test {
namespace ut_detail {
namespace reporter {

// The reporter's state, and the visitor that writes a short or detailed report.
struct results_reporter_impl : test_tree_visitor {
    results_reporter_impl()
        : output(&std::cerr), saver(std::cerr), level(report_confirm),
          formatter(new output::plain_report_formatter) {}

    void visit(test_case const& tc) override {
        formatter->test_unit_report_start(tc, *output);
        formatter->test_unit_report_finish(tc, *output);
    }

    // Members are shown only in a detailed report, and never those of a skipped suite.
    bool test_suite_start(test_suite const& ts) override {
        formatter->test_unit_report_start(ts, *output);
        if (level == report_detailed && !results_collector.results(ts.identifier).skipped)
            return true;
        formatter->test_unit_report_finish(ts, *output);
        return false;
    }

    void test_suite_finish(test_suite const& ts) override { formatter->test_unit_report_finish(ts, *output); }

    std::ostream* output;
    format_state_saver saver;
    report_level level;
    std::unique_ptr<results_reporter::format> formatter;
};

results_reporter_impl& s_rr_impl() {
    static results_reporter_impl the_impl;
    return the_impl;
}

// Puts the stored level back when a report ends, also when an exception leaves it.
class level_restorer {
public:
    level_restorer(report_level& stored, report_level report) : stored_(stored), saved_(stored) {
        stored_ = report;
    }
    level_restorer(level_restorer const&) = delete;
    level_restorer& operator=(level_restorer const&) = delete;
    ~level_restorer() { stored_ = saved_; }

private:
    report_level& stored_;
    report_level saved_;
};

// For the life of a report: the stream in a good state, the classic locale and a blank fill, so that
// an error state, a locale or a fill that the code under test left on the stream neither loses the
// report nor changes its numbers and margins. What the stream had is put back after the report
// (an error of the report's own writing stays as well).
class plain_stream {
public:
    explicit plain_stream(std::ostream& os)
        : os_(os), state_(os.rdstate()), fill_(os.fill()), classic_(os.getloc() == std::locale::classic()) {
        if (state_ != std::ios_base::goodbit)
            os_.clear();
        os_.fill(' ');
        if (!classic_)
            locale_ = os_.imbue(std::locale::classic());
    }
    plain_stream(plain_stream const&) = delete;
    plain_stream& operator=(plain_stream const&) = delete;
    ~plain_stream() {
        if (!classic_)
            os_.imbue(locale_);
        os_.fill(fill_);
        if (state_ != std::ios_base::goodbit)
            os_.setstate(state_);
    }

private:
    std::ostream& os_;
    std::ios_base::iostate state_;
    char fill_;
    bool classic_;
    std::locale locale_;
};

// For the life of a report: what the formatter writes is collected and handed to the stream's own
// buffer in pieces of up to 64 KiB, and a flush that the formatter asked for is made once at the
// end. A report goes to the unbuffered standard error by default, where every block or tag would
// otherwise be a system call of its own. A write that fails leaves the stream bad, as writing to it
// directly would.
class collected_output : private std::streambuf {
public:
    explicit collected_output(std::ostream& os)
        : os_(os), target_(os.rdbuf()), buffer_(target_ ? new char[buffer_size] : nullptr), failed_(false),
          flush_asked_(false) {
        if (!target_)
            return;
        setp(buffer_.get(), buffer_.get() + buffer_size);
        os_.rdbuf(this);
    }
    collected_output(collected_output const&) = delete;
    collected_output& operator=(collected_output const&) = delete;
    ~collected_output() override {
        if (!target_)
            return;
        hand_on();
        std::ios_base::iostate const state = os_.rdstate();
        os_.rdbuf(target_);
        if (flush_asked_ && target_->pubsync() == -1)
            failed_ = true;
        os_.setstate(state | (failed_ ? std::ios_base::badbit : std::ios_base::goodbit));
    }

private:
    void hand_on() {
        std::streamsize const size = pptr() - pbase();
        if (size != 0 && !failed_ && target_->sputn(pbase(), size) != size)
            failed_ = true;
        setp(buffer_.get(), buffer_.get() + buffer_size);
    }
    int_type overflow(int_type c) override {
        hand_on();
        if (failed_)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        flush_asked_ = true;
        return failed_ ? -1 : 0;
    }

    static std::ptrdiff_t const buffer_size = 64 * 1024;

    std::ostream& os_;
    std::streambuf* target_;
    std::unique_ptr<char[]> buffer_;
    bool failed_;
    bool flush_asked_;
};

} // namespace reporter
} // namespace ut_detail

namespace results_reporter {

void set_level(report_level l) {
    if (l != report_level_unset)
        ut_detail::reporter::s_rr_impl().level = l;
}

void set_stream(std::ostream& s) {
    ut_detail::reporter::results_reporter_impl& impl = ut_detail::reporter::s_rr_impl();
    impl.saver.reset(s);
    impl.output = &s;
}

void set_format(format* f) {
    ut_detail::reporter::results_reporter_impl& impl = ut_detail::reporter::s_rr_impl();
    if (f != nullptr && f != impl.formatter.get())
        impl.formatter.reset(f);
}

void set_format(output_format of) {
    switch (of) {
    case output_plain:
        set_format(new output::plain_report_formatter);
        break;
    case output_xml:
        set_format(new output::xml_report_formatter);
        break;
    }
}

void make_report(report_level l, unit_id id) {
    ut_detail::reporter::results_reporter_impl& impl = ut_detail::reporter::s_rr_impl();
    if (l == report_level_unset)
        l = impl.level;
    if (l == report_none)
        return;
    if (id == invalid_unit_id)
        id = framework::master_test_suite().identifier;

    impl.saver.reapply();
    ut_detail::reporter::level_restorer restorer(impl.level, l);
    ut_detail::reporter::plain_stream const plain(*impl.output);
    ut_detail::reporter::collected_output const collected(*impl.output);

    impl.formatter->results_report_start(*impl.output);
    switch (l) {
    case report_confirm:
        impl.formatter->do_confirmation_report(framework::get<test_unit>(id), *impl.output);
        break;
    case report_short:
    case report_detailed:
        traverse_test_tree(id, impl);
        break;
    default:
        break;
    }
    impl.formatter->results_report_finish(*impl.output);
}

} // namespace results_reporter
} // namespace unit_test
} // namespace orvel

#endif
