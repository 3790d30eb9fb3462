# Install rules: the headers, the library (next to a shared library also its entry archive), the
# CMake package OrvelTest, the pkg-config module orvel-test and the licence.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(orvel_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/OrvelTest")
set(orvel_pkgconfig_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# The implementation files too: <orvel/test/included.hpp> compiles them into the test program.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/orvel" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.hpp" PATTERN "*.ipp")

set(orvel_installed_targets orvel_test)
set(orvel_pc_libs "-lorvel_test")
if(TARGET orvel_test_entry)
  list(APPEND orvel_installed_targets orvel_test_entry)
  # The archive's main calls into the shared library, which calls the archive's adapter
  # (init_unit_test_suite): the group lets the linker go back, which a repeated -l cannot do
  # because pkg-config keeps only the last of two equal flags.
  set(orvel_pc_libs "-Wl,--start-group -lorvel_test_entry -lorvel_test -Wl,--end-group")
endif()
install(TARGETS ${orvel_installed_targets} EXPORT OrvelTestTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(EXPORT OrvelTestTargets NAMESPACE orvel:: DESTINATION "${orvel_package_dir}")

# While the major version is 0 a minor release may break compatibility, as the SOVERSION says.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(orvel_compatibility SameMinorVersion)
else()
  set(orvel_compatibility SameMajorVersion)
endif()
write_basic_package_version_file("${PROJECT_BINARY_DIR}/OrvelTestConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY ${orvel_compatibility})
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/OrvelTestConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/OrvelTestConfig.cmake"
  INSTALL_DESTINATION "${orvel_package_dir}")
install(FILES
  "${PROJECT_BINARY_DIR}/OrvelTestConfig.cmake"
  "${PROJECT_BINARY_DIR}/OrvelTestConfigVersion.cmake"
  "${PROJECT_SOURCE_DIR}/cmake/OrvelTestFunctions.cmake"
  "${PROJECT_SOURCE_DIR}/cmake/OrvelTestDiscover.cmake"
  DESTINATION "${orvel_package_dir}")

# The module finds the installed files relative to itself, so a staged or moved installation works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(orvel_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(orvel_pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(orvel_pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH orvel_pc_up "/${orvel_pkgconfig_dir}" "/")
  string(REGEX REPLACE "/$" "" orvel_pc_up "${orvel_pc_up}")
  set(orvel_pc_prefix "\${pcfiledir}/${orvel_pc_up}")
  set(orvel_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(orvel_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/orvel-test.pc.in" "${PROJECT_BINARY_DIR}/orvel-test.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/orvel-test.pc" DESTINATION "${orvel_pkgconfig_dir}")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
