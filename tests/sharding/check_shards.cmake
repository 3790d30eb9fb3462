# Runs PROGRAM in every shard of N = 1, 2, 3 and 7, alone and under a selection, and checks that
# the shards together run every selected test case exactly once: the paths each shard lists are
# disjoint and add up to the unsharded list, and each shard runs as many cases as it lists.
#
#   cmake -DPROGRAM=path -DWORK_DIR=dir -P check_shards.cmake

function(run_program out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=ORVEL_TESTS_TO_RUN --unset=TEST_TOTAL_SHARDS
            --unset=TEST_SHARD_INDEX "ORVEL_GOLDEN_TMP=${WORK_DIR}" ${ARGN}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status MATCHES "^(0|201)$")
    message(FATAL_ERROR "${ARGN}: exit status ${status}\n${output}${errors}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# The lines of a listing, as a list (test names here hold no semicolon).
function(listed_paths out_var)
  run_program(output ${PROGRAM} --list_content=paths ${ARGN})
  string(REGEX REPLACE "\n$" "" output "${output}")
  if(output STREQUAL "")
    set(${out_var} "" PARENT_SCOPE)
  else()
    string(REPLACE "\n" ";" lines "${output}")
    set(${out_var} "${lines}" PARENT_SCOPE)
  endif()
endfunction()

function(check_shards selection)
  listed_paths(all ${selection})
  list(LENGTH all total)
  if(total EQUAL 0)
    message(FATAL_ERROR "no test case listed for '${selection}'")
  endif()
  list(SORT all)
  foreach(count 1 2 3 7)
    set(union)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      listed_paths(shard ${selection} --shard=${index}/${count})
      list(LENGTH shard listed)
      list(APPEND union ${shard})
      # The shard's run runs what it lists, and nothing else.
      run_program(log ${PROGRAM} ${selection} --shard=${index}/${count} --log_level=test_suite --report_level=no)
      string(REGEX MATCHALL "Entering test case \"" entered "${log}")
      list(LENGTH entered ran)
      string(REGEX MATCHALL "is skipped" skipped "${log}")
      list(LENGTH skipped skipped_count)
      math(EXPR reached "${ran} + ${skipped_count}")
      if(NOT reached EQUAL listed OR NOT log MATCHES "^Running ${listed} test cases?\\.\\.\\.\n")
        message(FATAL_ERROR "shard ${index}/${count} of '${selection}' lists ${listed} cases but reached ${reached}:\n${log}")
      endif()
    endforeach()
    list(SORT union)
    if(NOT union STREQUAL all)
      message(FATAL_ERROR "the ${count} shards of '${selection}' list\n  ${union}\ninstead of\n  ${all}")
    endif()
    message(STATUS "'${selection}' in ${count} shards: each of the ${total} cases once")
  endforeach()
endfunction()

check_shards("")
check_shards("--run_test=parsing,printing/escaped,@io")

# Bazel's variables give the same shards as --shard.
listed_paths(by_option --shard=1/3)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TEST_TOTAL_SHARDS=3 TEST_SHARD_INDEX=1 ${PROGRAM} --list_content=paths
  OUTPUT_VARIABLE by_bazel)
string(REGEX REPLACE "\n$" "" by_bazel "${by_bazel}")
string(REPLACE "\n" ";" by_bazel "${by_bazel}")
if(NOT by_bazel STREQUAL by_option)
  message(FATAL_ERROR "TEST_SHARD_INDEX=1 TEST_TOTAL_SHARDS=3 lists\n  ${by_bazel}\nbut --shard=1/3 lists\n  ${by_option}")
endif()
