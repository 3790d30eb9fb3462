#ifndef ORVEL_TEST_IMPL_RESULTS_REPORTER_IPP
#define ORVEL_TEST_IMPL_RESULTS_REPORTER_IPP

#include <orvel/test/detail/color.hpp>
#include <orvel/test/detail/composed_text.hpp>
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
        formatter->test_unit_report_start(tc, *composing);
        formatter->test_unit_report_finish(tc, *composing);
        hand_on(false);
    }

    // Members are shown only in a detailed report, and never those of a skipped suite.
    bool test_suite_start(test_suite const& ts) override {
        formatter->test_unit_report_start(ts, *composing);
        if (level == report_detailed && !results_collector.results(ts.identifier).skipped)
            return true;
        formatter->test_unit_report_finish(ts, *composing);
        hand_on(false);
        return false;
    }

    void test_suite_finish(test_suite const& ts) override {
        formatter->test_unit_report_finish(ts, *composing);
        hand_on(false);
    }

    // Hands what was composed to the stream's buffer in pieces of 64 KiB: the whole pieces, or
    // (at the end of the report) everything. After a piece the buffer refused, nothing more.
    void hand_on(bool all) {
        static std::size_t const piece = 64 * 1024;
        std::streambuf* const target = output->rdbuf();
        for (;;) {
            std::size_t const size = text.text().size();
            if (size == 0 || (!all && size < piece))
                return;
            std::streamsize const n = static_cast<std::streamsize>(size < piece ? size : piece);
            if (!failed && (!target || target->sputn(text.text().begin(), n) != n))
                failed = true;
            text.erase_front(static_cast<std::size_t>(n));
        }
    }

    std::ostream* output;
    // While a report is made: its text, composed with the stream `composing`, and whether the
    // stream refused a piece of it.
    composed_text text;
    std::ostream* composing = nullptr;
    bool failed = false;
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

// For the life of a report: what the format writes is composed in memory, with the stream's flags,
// precision and width but the classic locale, a blank fill and a good state, and handed to the
// stream's own buffer in pieces of up to 64 KiB (the report goes to the unbuffered standard error
// by default, where every block or tag would otherwise be a system call of its own); a flush that
// the format asked for is made once at the end. A piece that the buffer refuses leaves the stream
// bad, as writing to it directly would.
class composing_report {
public:
    explicit composing_report(results_reporter_impl& impl) : impl_(impl) {
        impl_.text.clear();
        impl_.failed = false;
        impl_.composing = &impl_.text.compose_plainly_for(*impl_.output);
    }
    composing_report(composing_report const&) = delete;
    composing_report& operator=(composing_report const&) = delete;
    ~composing_report() {
        impl_.hand_on(true);
        std::ostream& os = *impl_.output;
        impl_.text.hand_back_layout(os);
        if (impl_.text.flush_requested() && !impl_.failed && os.rdbuf() && os.rdbuf()->pubsync() == -1)
            impl_.failed = true;
        impl_.composing = nullptr;
        if (impl_.failed)
            os.setstate(std::ios_base::badbit);
    }

    std::ostream& stream() const { return *impl_.composing; }

private:
    results_reporter_impl& impl_;
};

} // namespace reporter

composed_text* report_composition_writing_to(std::ostream const& os) {
    reporter::results_reporter_impl& impl = reporter::s_rr_impl();
    return impl.composing == &os ? &impl.text : nullptr;
}

bool report_colors(std::ostream const& os) {
    reporter::results_reporter_impl& impl = reporter::s_rr_impl();
    return colors_stream(impl.composing == &os ? *impl.output : os);
}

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
    ut_detail::reporter::composing_report const report(impl);
    std::ostream& os = report.stream();

    impl.formatter->results_report_start(os);
    switch (l) {
    case report_confirm:
        impl.formatter->do_confirmation_report(framework::get<test_unit>(id), os);
        break;
    case report_short:
    case report_detailed:
        traverse_test_tree(id, impl);
        break;
    default:
        break;
    }
    impl.formatter->results_report_finish(os);
}

} // namespace results_reporter
} // namespace unit_test
} // namespace orvel

#endif
