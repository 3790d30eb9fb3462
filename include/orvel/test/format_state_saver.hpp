#ifndef ORVEL_TEST_FORMAT_STATE_SAVER_HPP
#define ORVEL_TEST_FORMAT_STATE_SAVER_HPP

#include <ostream>

namespace orvel {
namespace unit_test {

// Remembers a stream's format flags, precision and width; writes them back on reapply()
// and when destroyed.
class format_state_saver {
public:
    explicit format_state_saver(std::ostream& os)
        : stream_(os), flags_(os.flags()), precision_(os.precision()), width_(os.width()) {}
    format_state_saver(format_state_saver const&) = delete;
    format_state_saver& operator=(format_state_saver const&) = delete;
    ~format_state_saver() { reapply(); }

    void reapply() {
        stream_.flags(flags_);
        stream_.precision(precision_);
        stream_.width(width_);
    }

    std::ostream& stream() const { return stream_; }

private:
    std::ostream& stream_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
    std::streamsize width_;
};

} // namespace unit_test
} // namespace orvel

#endif
