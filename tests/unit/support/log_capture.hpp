// The log and the framework's observers as a test that runs cases in-process needs them: while a
// log_capture lives, no observer is registered but those the test adds, and the log writes into
// text() at the given level; afterwards the observers are gone again and the log writes to
// std::cout at the default level, error.
#ifndef ORVEL_TEST_TESTS_SUPPORT_LOG_CAPTURE_HPP
#define ORVEL_TEST_TESTS_SUPPORT_LOG_CAPTURE_HPP

#include <orvel/test/framework.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/unit_test_log.hpp>

#include <iostream>
#include <sstream>
#include <string>

namespace test_support {

class log_capture {
public:
    explicit log_capture(orvel::unit_test::log_level level = orvel::unit_test::level_error) {
        orvel::unit_test::framework::reset_observers();
        orvel::unit_test::unit_test_log.set_stream(output_);
        orvel::unit_test::unit_test_log.set_threshold_level(level);
    }
    log_capture(log_capture const&) = delete;
    log_capture& operator=(log_capture const&) = delete;
    ~log_capture() {
        orvel::unit_test::framework::reset_observers();
        orvel::unit_test::unit_test_log.set_threshold_level(orvel::unit_test::level_error);
        orvel::unit_test::unit_test_log.set_stream(std::cout);
    }

    std::string text() const { return output_.str(); }
    std::ostringstream& stream() { return output_; }

private:
    std::ostringstream output_;
};

// A log_capture with the library's own observers registered as framework::init registers them
// (the results collector, then the log), the log in the given format; the plain format is put
// back afterwards.
class library_log_capture : public log_capture {
public:
    explicit library_log_capture(orvel::unit_test::log_level level,
                                 orvel::unit_test::output_format format = orvel::unit_test::output_plain)
        : log_capture(level) {
        orvel::unit_test::framework::register_observer(orvel::unit_test::results_collector);
        orvel::unit_test::framework::register_observer(orvel::unit_test::unit_test_log);
        orvel::unit_test::unit_test_log.set_format(format);
    }
    ~library_log_capture() { orvel::unit_test::unit_test_log.set_format(orvel::unit_test::output_plain); }
};

} // namespace test_support

#endif
