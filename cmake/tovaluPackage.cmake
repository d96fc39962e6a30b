# `cpack` in a build folder packs what `cmake --install` installs: a Debian package from a Linux
# build, a zip from a Windows build (the DLLs with the compiler's runtime DLLs, the tovalu command,
# the headers and the CMake package, unpacked anywhere and found through CMAKE_PREFIX_PATH).
set(CPACK_PACKAGE_NAME tovalu)
set(CPACK_PACKAGE_VENDOR tovalu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Debugging support for measurement drivers")
set(CPACK_PACKAGE_CONTACT "tovalu maintainers <tovalu@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tovalu-${PROJECT_VERSION}-win64)
  # One zip, without the debug information, which goes into a second zip (see tovaluSplitDebug.cmake).
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  if(CMAKE_OBJCOPY)
    set(CPACK_TOVALU_OBJCOPY ${CMAKE_OBJCOPY})
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/tovaluSplitDebug.cmake)
  else()
    message(WARNING "no objcopy: the Windows zip keeps the debug information in its binaries")
  endif()
else()
  # Three packages, as Debian splits a library: libtovalu26 (the shared libraries, the twin and the
  # translator), libtovalu-dev (what a build needs) and tovalu (the command), each stripped.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_STRIP_FILES ON)
  # The shlibs file (which libraries a package provides) needs the program file to tell them apart.
  find_program(TOVALU_FILE_PROGRAM file)
  if(TOVALU_FILE_PROGRAM)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
  endif()
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME ${TOVALU_DEBIAN_LIBRARIES_PACKAGE})
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
  # What the libraries and the command load besides each other.
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  # The dynamic linker's cache is refreshed through dpkg's trigger (its file 0644 whatever the
  # checkout's umask gave it).
  set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TOVALU_DEBIAN_DEVELOPMENT_PACKAGE})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME ${TOVALU_DEBIAN_COMMAND_PACKAGE})
  set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
cpack_add_component(libraries DISPLAY_NAME "tovalu shared libraries"
                    DESCRIPTION "tovalu, its platform stand-ins, the kernel twin and the sample translator")
cpack_add_component(development DISPLAY_NAME "tovalu development files" DEPENDS libraries
                    DESCRIPTION "Headers, link names, CMake package, pkg-config files, documentation")
cpack_add_component(command DISPLAY_NAME "tovalu command" DEPENDS libraries
                    DESCRIPTION "Shows streamed status values, checks option text, configures processes")
