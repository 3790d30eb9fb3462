# Every place that states the library's version states the same one as version.hpp (which the
# build reads as its project version, VERSION here): the CMake package's version file, the
# pkg-config module, the shared library's SONAME (its SOVERSION),
# the build information a test program writes, and the newest section of the changelog.
#
#   cmake -DVERSION=... -DSOURCE_DIR=... -DPACKAGE_VERSION_FILE=... -DPKG_CONFIG_FILE=... -DSOVERSION=...
#         [-DSONAME=...] -DPROGRAM=... -P check_version.cmake

string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 part_MAJOR)
list(GET parts 1 part_MINOR)
set(version "${VERSION}")
if(part_MAJOR EQUAL 0)
  set(series "${part_MAJOR}.${part_MINOR}")
else()
  set(series "${part_MAJOR}")
endif()

set(failures "")
macro(expect what found)
  if(NOT "${found}" STREQUAL "${version}")
    string(APPEND failures "\n  ${what}: '${found}', not ${version}")
  endif()
endmacro()

include("${PACKAGE_VERSION_FILE}")
expect("the CMake package version file" "${PACKAGE_VERSION}")

file(STRINGS "${PKG_CONFIG_FILE}" pc_version REGEX "^Version: ")
string(REPLACE "Version: " "" pc_version "${pc_version}")
expect("the pkg-config module" "${pc_version}")

if(NOT SOVERSION STREQUAL series)
  string(APPEND failures "\n  the SOVERSION: '${SOVERSION}', not ${series}")
endif()
if(DEFINED SONAME AND NOT SONAME STREQUAL "liborvel_test.so.${series}")
  string(APPEND failures "\n  the SONAME: '${SONAME}', not liborvel_test.so.${series}")
endif()

execute_process(COMMAND "${PROGRAM}" --build_info=yes --report_level=no
                OUTPUT_VARIABLE log RESULT_VARIABLE status)
string(REGEX MATCH "\nOrvel   : ([^\n]*)" _ "${log}")
expect("--build_info" "${CMAKE_MATCH_1}")

file(STRINGS "${SOURCE_DIR}/CHANGELOG.md" sections REGEX "^## \\[")
list(GET sections 0 newest)
string(REGEX MATCH "^## \\[([^]]*)\\]" _ "${newest}")
expect("the newest section of CHANGELOG.md" "${CMAKE_MATCH_1}")

if(failures)
  message(FATAL_ERROR "the version is not the same everywhere:${failures}")
endif()
message(STATUS "version ${version} everywhere (SOVERSION ${series})")
