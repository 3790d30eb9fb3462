#ifndef ORVEL_TEST_IMPL_RUN_CONTROL_IPP
#define ORVEL_TEST_IMPL_RUN_CONTROL_IPP

#include <orvel/test/run_control.hpp>

#include <orvel/test/framework.hpp>
#include <orvel/test/junit_log.hpp>
#include <orvel/test/output/compiler_log_formatter.hpp>
#include <orvel/test/output/xml_log_formatter.hpp>
#include <orvel/test/parameter_help.hpp>
#include <orvel/test/setup_error.hpp>
#include <orvel/test/test_listing.hpp>
#include <orvel/test/test_main.hpp>
#include <orvel/test/test_selection.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_parameters.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace orvel {
namespace unit_test {
namespace run_control {

namespace {

struct run_control_state {
    std::string junit_path;
    std::ofstream junit_file;
    std::unique_ptr<junit_log> junit;
};

run_control_state& s_run_control_impl() {
    static run_control_state the_state;
    return the_state;
}

// The environment variable's value; empty when it is not set.
std::string rc_environment(char const* name) {
    char const* const value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void rc_touch(std::string const& path) {
    if (!path.empty())
        std::ofstream(path, std::ios::app);
}

[[noreturn]] void rc_refuse_junit(run_control_state const& s) {
    throw setup_error("cannot write the JUnit file " + s.junit_path);
}

void rc_start_junit(run_control_state& s) {
    std::string path = runtime_config::junit_file().to_string<std::string>();
    if (path.empty())
        path = rc_environment("XML_OUTPUT_FILE");
    if (path.empty())
        return;
    s.junit_path = path;
    s.junit_file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!s.junit_file)
        rc_refuse_junit(s);
    s.junit.reset(new junit_log(s.junit_file));
    framework::register_observer(*s.junit);
    unit_test_log_formatter* const formatter =
        runtime_config::log_format() == output_xml
            ? static_cast<unit_test_log_formatter*>(new output::xml_log_formatter)
            : new output::compiler_log_formatter;
    unit_test_log.set_formatter(s.junit->capture(formatter));
}

// The listing that --list_content asks for, to the standard output or to --list_file (which
// nothing else the program prints can disturb); false when none is asked.
bool rc_list_if_asked() {
    runtime_config::content_listing const listing = runtime_config::list_content();
    if (listing == runtime_config::content_listing::none)
        return false;
    std::string const path = runtime_config::list_file().to_string<std::string>();
    std::ofstream file;
    if (!path.empty()) {
        file.open(path);
        if (!file)
            throw setup_error("cannot write the listing file " + path);
    }
    std::ostream& os = path.empty() ? std::cout : file;
    if (listing == runtime_config::content_listing::tree)
        list_test_tree(os, framework::master_test_suite());
    else
        list_test_paths(os, framework::master_test_suite());
    if (!path.empty() && !file)
        throw setup_error("cannot write the listing file " + path);
    return true;
}

} // namespace

void answer_help() {
    if (!runtime_config::show_help())
        return;
    runtime_config::write_help(std::cout);
    std::exit(exit_success);
}

void prepare() {
    test_unit& root = framework::get_mutable(framework::master_test_suite().identifier);
    select_test_units(static_cast<test_suite&>(root), runtime_config::test_to_run(),
                      runtime_config::shard_index(), runtime_config::shard_count());
    if (rc_list_if_asked())
        std::exit(exit_success);
    run_control_state& s = s_run_control_impl();
    rc_start_junit(s);
    // Under Bazel: the program can shard, and a premature exit is visible until finish().
    rc_touch(rc_environment("TEST_SHARD_STATUS_FILE"));
    rc_touch(rc_environment("TEST_PREMATURE_EXIT_FILE"));
}

void finish() {
    std::string const premature_exit = rc_environment("TEST_PREMATURE_EXIT_FILE");
    if (!premature_exit.empty())
        std::remove(premature_exit.c_str());
    // A write that failed on the way, or the last one when the file closes, leaves the file
    // incomplete: that is an error, not a run that passed.
    run_control_state& s = s_run_control_impl();
    if (!s.junit_file.is_open())
        return;
    s.junit_file.close();
    if (s.junit_file.fail())
        rc_refuse_junit(s);
}

} // namespace run_control
} // namespace unit_test
} // namespace orvel

#endif
