# orvel_discover_tests(<target> [EXTRA_ARGS <argument>...] [PROPERTIES <name> <value>...]
#                      [TEST_PREFIX <prefix>])
#
# Registers one CTest test per test case of the Orvel.Test program <target>, so that `ctest -j`
# runs the cases in parallel and `ctest --output-junit` lists each case. Every time the target is
# built, the program is asked for its cases (--list_content=paths and --list_content, with the
# extra arguments, written to a file named by ORVEL_TEST_LIST_FILE) and the tests are written anew, so a case added to the program is a test after
# the next build. Each test runs the program with --run_test=<path of the case> followed by the
# extra arguments (which also runs the case's prerequisites first), and is named
# <prefix><path of the case>.
#
#   EXTRA_ARGS   arguments given to the program when listing and when running each case
#   PROPERTIES   test properties set on every test (set_tests_properties form)
#   TEST_PREFIX  put before every test name (default: none)
#
# A case's time limit (its own, else its suite's, else --time_limit in EXTRA_ARGS) becomes the
# test's TIMEOUT, with ORVEL_TEST_DISCOVER_TIMEOUT_MARGIN seconds more (default 10) so that the
# program reports its own time-out first; its labels and its suites' become the test's LABELS, and a
# disabled case (or one in a disabled suite) is a DISABLED test. Names holding a semicolon, a
# newline or a closing bracket cannot be told apart by CTest and are not supported.

function(orvel_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX" "EXTRA_ARGS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvel_discover_tests: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orvel_discover_tests: ${target} is not a target")
  endif()
  if(NOT DEFINED ORVEL_TEST_DISCOVER_TIMEOUT_MARGIN)
    set(ORVEL_TEST_DISCOVER_TIMEOUT_MARGIN 10)
  endif()

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_orvel")
  set(ctest_file "${base}_tests.cmake")
  # The settings of the discovery, one file per configuration since the program's path depends on it.
  set(settings "")
  foreach(name IN ITEMS TEST_PREFIX EXTRA_ARGS PROPERTIES)
    set(value "${arg_${name}}")
    string(REPLACE "]==]" "" value "${value}")
    string(APPEND settings "set(${name} [==[${value}]==])\n")
  endforeach()
  string(APPEND settings
    "set(EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "set(CTEST_FILE [==[${ctest_file}]==])\n"
    "set(TIMEOUT_MARGIN ${ORVEL_TEST_DISCOVER_TIMEOUT_MARGIN})\n")
  file(GENERATE OUTPUT "${base}_settings_$<CONFIG>.cmake" CONTENT "${settings}")

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "ORVEL_DISCOVER_SETTINGS=${base}_settings_$<CONFIG>.cmake"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    BYPRODUCTS "${ctest_file}"
    COMMENT "Listing the test cases of ${target}"
    VERBATIM)

  # Until the program is built, one test says so.
  file(WRITE "${base}_include.cmake"
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${arg_TEST_PREFIX}${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# The rest runs as a script after each build: it lists the program's cases and writes the tests.
if(NOT CMAKE_SCRIPT_MODE_FILE OR NOT DEFINED ORVEL_DISCOVER_SETTINGS)
  return()
endif()

cmake_policy(VERSION 3.25)
include("${ORVEL_DISCOVER_SETTINGS}")

# The listing is of every case, whatever selection or shard the build's environment holds. It is
# read from a file (ORVEL_TEST_LIST_FILE), so that what the program prints on its standard output
# (a global object's banner) is no test.
function(_orvel_list_program out_var)
  set(list_file "${CTEST_FILE}.listing")
  file(REMOVE "${list_file}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=ORVEL_TESTS_TO_RUN --unset=ORVEL_TEST_SHARD
            --unset=TEST_TOTAL_SHARDS --unset=TEST_SHARD_INDEX --unset=ORVEL_TEST_LIST_CONTENT
            "ORVEL_TEST_LIST_FILE=${list_file}"
            "${EXECUTABLE}" ${ARGN} ${EXTRA_ARGS}
    OUTPUT_VARIABLE printed
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${list_file}")
    message(FATAL_ERROR "Listing the test cases of ${EXECUTABLE} failed (${status}):\n${printed}${errors}")
  endif()
  file(READ "${list_file}" output)
  file(REMOVE "${list_file}")
  string(REGEX REPLACE "\n$" "" output "${output}")
  # Brackets and semicolons would change the meaning of the list; see the limits above.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

_orvel_list_program(paths --list_content=paths)
_orvel_list_program(tree --list_content)

set(default_limit 0)
foreach(argument IN LISTS EXTRA_ARGS)
  if(argument MATCHES "^--time_limit=([0-9]+)$")
    set(default_limit "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Walks the tree form: each line is a unit at a depth of four blanks per level, a suite when its
# name ends with '/', followed by its " [...]" attributes. Suites pass their time limit, labels and
# "disabled" down; the cases come in the same order as the paths.
set(content "# Written by orvel_discover_tests from the program's listing; rewritten at every build.\n")
set(case_index 0)
list(LENGTH paths case_count)
foreach(line IN LISTS tree)
  string(LENGTH "${line}" length)
  string(STRIP "${line}" stripped)
  string(LENGTH "${stripped}" stripped_length)
  math(EXPR depth "(${length} - ${stripped_length}) / 4")
  set(limit "")
  set(labels "")
  set(is_disabled FALSE)
  set(rest "${line}")
  while(rest MATCHES "^(.*) \\[([^]]*)\\]$")
    set(rest "${CMAKE_MATCH_1}")
    set(attribute "${CMAKE_MATCH_2}")
    if(attribute MATCHES "^time limit: ([0-9]+) s$")
      set(limit "${CMAKE_MATCH_1}")
    elseif(attribute MATCHES "^@(.*)$")
      list(PREPEND labels "${CMAKE_MATCH_1}")
    elseif(attribute STREQUAL "disabled")
      set(is_disabled TRUE)
    endif()
  endwhile()
  # What the enclosing suites give.
  if(depth GREATER 0)
    math(EXPR parent "${depth} - 1")
    if(limit STREQUAL "")
      set(limit "${suite_limit_${parent}}")
    endif()
    list(APPEND labels ${suite_labels_${parent}})
    if(suite_disabled_${parent})
      set(is_disabled TRUE)
    endif()
  endif()
  if(rest MATCHES "/$")
    set(suite_limit_${depth} "${limit}")
    set(suite_labels_${depth} "${labels}")
    set(suite_disabled_${depth} ${is_disabled})
    continue()
  endif()
  if(case_index GREATER_EQUAL case_count)
    message(FATAL_ERROR "The listings of ${EXECUTABLE} disagree: more cases in the tree than paths")
  endif()
  list(GET paths ${case_index} path)
  math(EXPR case_index "${case_index} + 1")

  set(name "${TEST_PREFIX}${path}")
  set(command "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--run_test=${path}]==]")
  foreach(argument IN LISTS EXTRA_ARGS)
    string(APPEND command " [==[${argument}]==]")
  endforeach()
  string(APPEND content "${command})\n")
  set(properties "")
  foreach(property IN LISTS PROPERTIES)
    string(APPEND properties " [==[${property}]==]")
  endforeach()
  if(limit STREQUAL "" OR limit EQUAL 0)
    set(limit "${default_limit}")
  endif()
  if(limit GREATER 0)
    math(EXPR timeout "${limit} + ${TIMEOUT_MARGIN}")
    string(APPEND properties " TIMEOUT ${timeout}")
  endif()
  if(labels)
    list(REMOVE_DUPLICATES labels)
    string(APPEND properties " LABELS [==[${labels}]==]")
  endif()
  if(is_disabled)
    string(APPEND properties " DISABLED TRUE")
  endif()
  if(NOT properties STREQUAL "")
    string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES${properties})\n")
  endif()
endforeach()
if(NOT case_index EQUAL case_count)
  message(FATAL_ERROR "The listings of ${EXECUTABLE} disagree: more paths than cases in the tree")
endif()

file(WRITE "${CTEST_FILE}" "${content}")
