# What the library's own test suite needs beyond a compiler: GoogleTest (with GoogleMock) and
# xmllint. Each comes from the system when it is there; GoogleTest is otherwise built from the
# sources of its 1.12.1 release, and a missing xmllint stops the configuration with one message
# that says what to install, so that no XML check is skipped unnoticed.

include(FetchContent)

# find_package(GTest) honours CMAKE_DISABLE_FIND_PACKAGE_GTest (the libcxx preset sets it: a
# GoogleTest built against another standard library cannot be linked). Without network, point
# FETCHCONTENT_SOURCE_DIR_GOOGLETEST at a copy of the release's sources.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  message(STATUS "GoogleTest not found on the system: building it from source")
  FetchContent_Declare(googletest
    URL https://github.com/google/googletest/archive/refs/tags/release-1.12.1.tar.gz
    URL_HASH SHA256=81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2)
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest along with this project")
  FetchContent_MakeAvailable(googletest)
endif()

find_program(ORVEL_TEST_XMLLINT xmllint DOC "xmllint, which checks the XML outputs in the tests")
if(NOT ORVEL_TEST_XMLLINT)
  message(FATAL_ERROR
    "The tests check the XML outputs with xmllint, which was not found. Install it (Debian and "
    "Ubuntu: libxml2-utils; Fedora: libxml2; macOS: part of the system) or put it on the PATH, "
    "then configure again.")
endif()
