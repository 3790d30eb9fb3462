# orvel_add_test(NAME <name> SOURCES <source>... [ARGS <argument>...] [ENVIRONMENT <VAR=value>...])
#
# Builds the test program <name> from the sources, links it with orvel::test and registers it with
# CTest as the test <name>, run with the arguments and the environment variables given. CTest
# counts any exit code but 0 as a failure, so 201 (checks failed) and 200 (an error ended the test)
# fail the test; the program's log and report become the test's output, which
# `ctest --output-on-failure` shows and `ctest --output-junit` records. The executable target and
# the test are both named <name>, for further settings with target_* and set_tests_properties.
function(orvel_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "SOURCES;ARGS;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvel_add_test: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_NAME)
    message(FATAL_ERROR "orvel_add_test: NAME is required")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "orvel_add_test(${arg_NAME}): SOURCES is required")
  endif()

  add_executable(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE orvel::test)
  add_test(NAME ${arg_NAME} COMMAND ${arg_NAME} ${arg_ARGS})
  if(arg_ENVIRONMENT)
    set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/OrvelTestDiscover.cmake")
