#include <orvel/test/detail/decompose_guard.hpp>

#ifndef ORVEL_TEST_HPP
#define ORVEL_TEST_HPP

// The one header a test program includes: the assertion tools, the framework functions, the log
// and its manipulators, the results collector and reporter, the formatter interfaces and the
// run-time parameters. It stays light on purpose; the heavier pieces have headers of their own:
//   <orvel/test/unit_test_suite.hpp>     test tree definitions, for building trees of cases and suites
//   <orvel/test/output_test_stream.hpp>  output_test_stream, for checking produced text
//   <orvel/test/wrap_stringstream.hpp>   wrap_stringstream, for writing into a check's message

#include <orvel/test/detail/language_check.hpp>
#if ORVEL_TEST_LANGUAGE_SUPPORTED

#include <orvel/test/detail/singleton_instances.hpp>

#include <orvel/test/basic_cstring.hpp>
#include <orvel/test/context.hpp>
#include <orvel/test/execution_monitor.hpp>
#include <orvel/test/framework.hpp>
#include <orvel/test/log_level.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/plain_report_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/output/xml_report_formatter.hpp>
#include <orvel/test/output_format.hpp>
#include <orvel/test/progress_monitor.hpp>
#include <orvel/test/registration.hpp>
#include <orvel/test/report_level.hpp>
#include <orvel/test/results_collector.hpp>
#include <orvel/test/results_reporter.hpp>
#include <orvel/test/skip.hpp>
#include <orvel/test/subcase.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_observer.hpp>
#include <orvel/test/test_tools.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_log_formatter.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite_fwd.hpp>
#include <orvel/test/version.hpp>

#endif // ORVEL_TEST_LANGUAGE_SUPPORTED

#endif
