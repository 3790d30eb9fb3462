#ifndef ORVEL_TEST_FORMAT_STATE_SAVER_HPP
#define ORVEL_TEST_FORMAT_STATE_SAVER_HPP

#include <ostream>

namespace orvel {
namespace unit_test {

// Remembers a stream's format flags, precision and width; writes them back on reapply() and when
// destroyed. The stream is also held as std::ios_base, so that putting the values back, which the
// log does before every entry, needs no conversion through the stream's virtual base.
class format_state_saver {
public:
    explicit format_state_saver(std::ostream& os)
        : stream_(&os), base_(&os), flags_(os.flags()), precision_(os.precision()), width_(os.width()) {}
    format_state_saver(format_state_saver const&) = delete;
    format_state_saver& operator=(format_state_saver const&) = delete;
    ~format_state_saver() { reapply(); }

    // Writes only the values that differ: in the usual case the stream is then only read, so a
    // thread that puts the format back does not race with another thread writing to the stream.
    // (Expecting no difference keeps the usual case free of taken branches: a passing check makes
    // this call.)
    void reapply() const {
        if (__builtin_expect(base_->flags() != flags_, 0))
            base_->flags(flags_);
        if (__builtin_expect(base_->precision() != precision_, 0))
            base_->precision(precision_);
        if (__builtin_expect(base_->width() != width_, 0))
            base_->width(width_);
    }

    // Remembers the new stream's values, then writes the old ones back into the old stream, as
    // replacing this saver by a new one would.
    void reset(std::ostream& os) {
        std::ios_base::fmtflags const flags = os.flags();
        std::streamsize const precision = os.precision();
        std::streamsize const width = os.width();
        reapply();
        stream_ = &os;
        base_ = &os;
        flags_ = flags;
        precision_ = precision;
        width_ = width;
    }

    std::ostream& stream() const { return *stream_; }

private:
    std::ostream* stream_;
    std::ios_base* base_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
    std::streamsize width_;
};

} // namespace unit_test
} // namespace orvel

#endif
