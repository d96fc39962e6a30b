# cmake -P script behind the package_debian test: cpack of this build makes three Debian packages,
# the shared libraries (libtovalu26), the development files (libtovalu-dev) and the command
# (tovalu), with the libraries in the multiarch folder, each declaring what it depends on; lintian
# (when installed) finds no error in them, and the command runs where the packages were unpacked.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/scriptHelpers.cmake)

set(skipped "")
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -E env --unset=DESTDIR cpack -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake)

set(libdir usr/${LIBDIR})
set(libraries_files ${libdir}/libtovalu.so.26 ${libdir}/libtovalu.so.26.3.0 ${libdir}/libmoxu.so.26
                    ${libdir}/liblumou.so.26 ${libdir}/libtovalk.so ${libdir}/libtovalu_translator.so.26
                    usr/share/doc/${LIBRARIES_PACKAGE}/copyright)
set(development_files ${libdir}/libtovalu.so ${libdir}/libmoxu.so ${libdir}/liblumou.so
                      ${libdir}/libtovalu_translator.so usr/include/tovalu/tovalu.h
                      usr/include/tovalu/translator/tSampleTranslator.h ${libdir}/cmake/tovalu/tovaluConfig.cmake
                      ${libdir}/pkgconfig/tovalu.pc ${libdir}/pkgconfig/tovalu-translator.pc
                      usr/share/doc/tovalu/README.md usr/share/doc/tovalu/docs/options.md
                      usr/share/doc/${DEVELOPMENT_PACKAGE}/copyright)
set(command_files usr/bin/tovalu usr/share/doc/${COMMAND_PACKAGE}/copyright)
# What each package must not hold: another package's files.
set(libraries_foreign "usr/include|/lib(tovalu|moxu|lumou|tovalu_translator)\\.so( |\n)|usr/bin")
set(development_foreign " \\./[^ \n]*(\\.so\\.26|libtovalk)|usr/bin")
set(command_foreign "usr/include|usr/lib")
set(packages libraries development)
if(HAS_COMMAND)
  list(APPEND packages command)
else()
  list(APPEND skipped "the tovalu package: the command is not built (CLI11 not found)")
endif()

set(debs "")
foreach(package ${packages})
  string(TOUPPER ${package} upper)
  set(name ${${upper}_PACKAGE})
  file(GLOB deb ${WORK_DIR}/${name}_26.3.0_*.deb)
  if(NOT deb)
    file(GLOB made ${WORK_DIR}/*.deb)
    message(FATAL_ERROR "cpack made no ${name}_26.3.0_*.deb in ${WORK_DIR}: ${made}")
  endif()
  list(APPEND debs ${deb})
  run(${DPKG_DEB} --contents ${deb})
  set(contents "${run_output}")
  foreach(file ${${package}_files})
    string(REPLACE "." "\\." pattern "${file}")
    if(NOT contents MATCHES " \\./${pattern}( |\n)")
      message(FATAL_ERROR "${name} lacks /${file}:\n${contents}")
    endif()
  endforeach()
  if(contents MATCHES " \\./usr/lib/[^ \n/]+\\.so|${${package}_foreign}|moxuTesting|gtest|_test")
    message(FATAL_ERROR "${name} holds what is not its own ('${CMAKE_MATCH_0}'):\n${contents}")
  endif()
  run(${DPKG_DEB} --field ${deb} Depends)
  set(depends_${package} "${run_output}")
  run(${DPKG_DEB} --extract ${deb} ${WORK_DIR}/root)
endforeach()
if(NOT depends_libraries MATCHES "libstdc\\+\\+6")
  message(FATAL_ERROR "${LIBRARIES_PACKAGE} declares no dependency on the C++ runtime: '${depends_libraries}'")
endif()
if(NOT depends_development MATCHES "${LIBRARIES_PACKAGE} \\(= 26\\.3\\.0\\)")
  message(FATAL_ERROR "${DEVELOPMENT_PACKAGE} does not depend on its libraries: '${depends_development}'")
endif()

# Unpacked anywhere, the command finds its libraries beside it.
if(HAS_COMMAND)
  if(NOT depends_command MATCHES "${LIBRARIES_PACKAGE} \\(= 26\\.3\\.0\\)")
    message(FATAL_ERROR "${COMMAND_PACKAGE} does not depend on the libraries: '${depends_command}'")
  endif()
  file(WRITE ${WORK_DIR}/empty.status "")
  execute_process(COMMAND ${WORK_DIR}/root/usr/bin/tovalu status ${WORK_DIR}/empty.status RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 1 OR NOT err MATCHES "is not a status stream: the input is empty")
    message(FATAL_ERROR "the packaged tovalu status ended with ${result}:\n${out}\n${err}")
  endif()
endif()

find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error --suppress-tags-from-file ${CMAKE_CURRENT_LIST_DIR}/lintianTags ${debs}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lintian finds errors in the packages (${result}):\n${out}\n${err}")
  endif()
else()
  list(APPEND skipped "the lintian check: lintian is not installed")
endif()
message(STATUS "the Debian packages hold what they should and the command runs")
foreach(reason ${skipped})
  message("skipped: ${reason}")
endforeach()
