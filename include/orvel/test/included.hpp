#ifndef ORVEL_TEST_INCLUDED_HPP
#define ORVEL_TEST_INCLUDED_HPP

// The whole library in one header, for a test program built without the compiled library.
// Include it in exactly one translation unit of the program; every other translation unit
// includes <orvel/test.hpp> (and the separate headers it needs) as usual.
//
// Define before including it:
//   ORVEL_TEST_NO_TEST_MAIN_ADAPTER  when the program defines its own init_unit_test_suite
//                                    (the adapter that runs test_main is then left out, and the
//                                    program needs no test_main);
//   ORVEL_TEST_NO_MAIN               when the program defines its own main.

#include <orvel/test/detail/language_check.hpp>
#if ORVEL_TEST_LANGUAGE_SUPPORTED

#include <orvel/test.hpp>
#include <orvel/test/death_check.hpp>
#include <orvel/test/output_test_stream.hpp>
#include <orvel/test/unit_test_suite.hpp>
#include <orvel/test/wrap_stringstream.hpp>

#include <orvel/test/impl/basic_cstring.ipp>
#include <orvel/test/impl/check_entry.ipp>
#include <orvel/test/impl/check_forms.ipp>
#include <orvel/test/impl/check_message.ipp>
#include <orvel/test/impl/color.ipp>
#include <orvel/test/impl/comparisons.ipp>
#include <orvel/test/impl/context.ipp>
#include <orvel/test/impl/deadlines.ipp>
#include <orvel/test/impl/death_check.ipp>
#include <orvel/test/impl/declared_places.ipp>
#include <orvel/test/impl/entry_relay.ipp>
#include <orvel/test/impl/exception_checks.ipp>
#include <orvel/test/impl/exception_translator.ipp>
#include <orvel/test/impl/execution_monitor.ipp>
#include <orvel/test/impl/fast_pass.ipp>
#include <orvel/test/impl/framework.ipp>
#include <orvel/test/impl/junit_log.ipp>
#include <orvel/test/impl/junit_text.ipp>
#include <orvel/test/impl/left_arguments.ipp>
#include <orvel/test/impl/lexical_cast.ipp>
#include <orvel/test/impl/log_state.ipp>
#include <orvel/test/impl/made_cases.ipp>
#include <orvel/test/impl/matchers.ipp>
#include <orvel/test/impl/output/compiler_log_formatter.ipp>
#include <orvel/test/impl/output/plain_report_formatter.ipp>
#include <orvel/test/impl/output/xml_log_formatter.ipp>
#include <orvel/test/impl/output/xml_report_formatter.ipp>
#include <orvel/test/impl/output_test_stream.ipp>
#include <orvel/test/impl/parallel_merge.ipp>
#include <orvel/test/impl/parallel_messages.ipp>
#include <orvel/test/impl/parallel_run.ipp>
#include <orvel/test/impl/parallel_worker.ipp>
#include <orvel/test/impl/parameter_help.ipp>
#include <orvel/test/impl/parameter_values.ipp>
#include <orvel/test/impl/progress_monitor.ipp>
#include <orvel/test/impl/registration.ipp>
#include <orvel/test/impl/results_collector.ipp>
#include <orvel/test/impl/results_reporter.ipp>
#include <orvel/test/impl/run_control.ipp>
#include <orvel/test/impl/signal_scope.ipp>
#include <orvel/test/impl/singleton_instances.ipp>
#include <orvel/test/impl/skip.ipp>
#include <orvel/test/impl/stuck_run.ipp>
#include <orvel/test/impl/subcase.ipp>
#include <orvel/test/impl/test_listing.ipp>
#include <orvel/test/impl/test_selection.ipp>
#include <orvel/test/impl/test_tools.ipp>
#include <orvel/test/impl/tree_walk.ipp>
#include <orvel/test/impl/unit_test_log.ipp>
#include <orvel/test/impl/unit_test_monitor.ipp>
#include <orvel/test/impl/unit_test_parameters.ipp>
#include <orvel/test/impl/unit_test_suite.ipp>
#include <orvel/test/impl/value_printing.ipp>
#include <orvel/test/impl/watchdog.ipp>
#include <orvel/test/impl/xml_escape.ipp>

#ifndef ORVEL_TEST_NO_MAIN
#include <orvel/test/impl/unit_test_main.ipp>
#endif

#ifndef ORVEL_TEST_NO_TEST_MAIN_ADAPTER
#include <orvel/test/impl/test_main.ipp>
#endif

#endif // ORVEL_TEST_LANGUAGE_SUPPORTED

#endif
