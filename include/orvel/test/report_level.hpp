/*
 * Levels of detail for the final report, plus a marker that makes make_report use the stored
 * level.
 */
#ifndef ORVEL_TEST_REPORT_LEVEL_HPP
#define ORVEL_TEST_REPORT_LEVEL_HPP

namespace orvel {
namespace unit_test {

enum report_level {
    report_confirm = 0,
    report_short = 1,
    report_detailed = 2,
    report_none = 3,
    report_level_unset = 4
};

} // namespace unit_test
} // namespace orvel

#endif
