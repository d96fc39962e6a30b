# What `cmake --install` puts where: libraries and the twin module side by side in the library
# folder (the platform loader looks for the twin next to libmoxu), every public header under
# include/tovalu/, the CMake package under lib/cmake/tovalu/ and tovalu.pc under lib/pkgconfig/.
# The sample translator (tovalu::translator) is part of the package; the tovalu command installs
# itself into bin/ (tools/tovalu). A Windows build puts the compiler's runtime DLLs into bin/ too.
include(CMakePackageConfigHelpers)

set(TOVALU_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tovalu)

install(TARGETS tovalu moxu lumou tovalu_translator EXPORT tovaluTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# On Windows the loader looks for the twin next to the moxu DLL, which lands in bin/.
if(WIN32)
  install(TARGETS tovalk LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Every program built with MinGW needs them; without them it cannot even start.
  install(FILES ${TOVALU_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(TARGETS tovalk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/source/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovalu
        FILES_MATCHING PATTERN "*.h" PATTERN "package" EXCLUDE PATTERN "windows" EXCLUDE PATTERN "posix" EXCLUDE)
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/tovalu.pc.in ${PROJECT_BINARY_DIR}/tovalu.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tovalu.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/docs/tovalu.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovalu)
