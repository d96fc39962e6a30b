# What `cmake --install` puts where: libraries and the twin module side by side in the library
# folder (the platform loader looks for the twin next to libmoxu), every public header under
# include/tovalu/, the CMake package under LIBDIR/cmake/tovalu/ and tovalu.pc and tovalu-translator.pc
# under LIBDIR/pkgconfig/ (LIBDIR: lib, or lib/x86_64-linux-gnu where the system lays libraries out so).
# The sample translator (tovalu::translator) is part of the package; the tovalu command installs
# itself into bin/ (tools/tovalu). A Windows build puts the compiler's runtime DLLs into bin/ too.
include(CMakePackageConfigHelpers)

set(TOVALU_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tovalu)

# Components, one Debian package each: "libraries" (what a program loads), "development" (headers,
# link names, the CMake package, pkg-config files, documentation; the default of every install rule)
# and "command" (bin/tovalu). A plain `cmake --install` installs all three.
install(TARGETS tovalu moxu lumou tovalu_translator EXPORT tovaluTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
# On Windows the loader looks for the twin next to the moxu DLL, which lands in bin/.
if(WIN32)
  install(TARGETS tovalk LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
  # Every program built with MinGW needs them; without them it cannot even start.
  install(FILES ${TOVALU_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
  # A consumer cross-builds against the unpacked zip with the toolchain file the zip was built with.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tovalu)
else()
  install(TARGETS tovalk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries)
  # Every Debian package carries the licence as its copyright file and the changelog, compressed;
  # only packages install them.
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/debian)
  file(ARCHIVE_CREATE OUTPUT ${changelog} PATHS ${PROJECT_SOURCE_DIR}/CHANGELOG.md FORMAT raw COMPRESSION GZip
       COMPRESSION_LEVEL 9)
  foreach(component libraries development command)
    string(TOUPPER ${component} upper)
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${TOVALU_DEBIAN_${upper}_PACKAGE})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} RENAME copyright COMPONENT ${component}
            EXCLUDE_FROM_ALL)
    install(FILES ${changelog} DESTINATION ${doc} COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/source/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovalu
        FILES_MATCHING PATTERN "*.h" PATTERN "package" EXCLUDE PATTERN "windows" EXCLUDE PATTERN "posix" EXCLUDE
        PATTERN "internal" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/platform/lumou/tMemoryObjectReader.h
              ${PROJECT_SOURCE_DIR}/platform/lumou/tMemoryObjectWriter.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovalu/platform)
install(FILES ${TOVALU_GENERATED_INCLUDE_DIR}/tovalu/version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovalu)

install(EXPORT tovaluTargets NAMESPACE tovalu:: DESTINATION ${TOVALU_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tovaluConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tovaluConfig.cmake
                              INSTALL_DESTINATION ${TOVALU_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tovaluConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tovaluConfig.cmake ${PROJECT_BINARY_DIR}/tovaluConfigVersion.cmake
        DESTINATION ${TOVALU_INSTALL_CMAKEDIR})

# The pkg-config file names its prefix relative to itself, so an installed tree can be moved.
file(RELATIVE_PATH TOVALU_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" TOVALU_PC_PREFIX "${TOVALU_PC_PREFIX}")
# tovalu-translator.pc describes the sample translator (it requires tovalu.pc).
foreach(module tovalu tovalu-translator)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${module}.pc.in ${PROJECT_BINARY_DIR}/${module}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${module}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The README with the pages it links, laid out as in the source tree so that its links work.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovalu)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovalu/docs
        FILES_MATCHING PATTERN "*.md")
