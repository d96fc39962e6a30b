# `cpack` in a build folder packs what `cmake --install` installs: a Debian package from a Linux
# build, a zip from a Windows build (the DLLs with the compiler's runtime DLLs, the tovalu command,
# the headers and the CMake package, unpacked anywhere and found through CMAKE_PREFIX_PATH).
set(CPACK_PACKAGE_NAME tovalu)
set(CPACK_PACKAGE_VENDOR tovalu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Debugging support for measurement drivers: trace, design-by-contract assertions, rich status values")
set(CPACK_PACKAGE_CONTACT "tovalu maintainers <tovalu@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tovalu-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # What the libraries and the command load besides each other.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
