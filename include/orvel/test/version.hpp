#ifndef ORVEL_TEST_VERSION_HPP
#define ORVEL_TEST_VERSION_HPP

// The library's version: the build reads these three numbers as its project version.
#define ORVEL_TEST_VERSION_MAJOR 0
#define ORVEL_TEST_VERSION_MINOR 3
#define ORVEL_TEST_VERSION_PATCH 0

#endif
