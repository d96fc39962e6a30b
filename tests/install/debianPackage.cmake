# cmake -P script behind the package_debian test: cpack of this build makes a Debian package that
# holds the libraries, the translator, the command, the headers and the CMake package, declares
# what it depends on, and whose command runs where the package was unpacked.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/scriptHelpers.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -E env --unset=DESTDIR cpack -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB deb ${WORK_DIR}/tovalu_*.deb)
if(NOT deb)
  message(FATAL_ERROR "cpack made no tovalu_*.deb in ${WORK_DIR}")
endif()

run(${DPKG_DEB} --contents ${deb})
set(contents "${run_output}")
foreach(file usr/bin/tovalu usr/lib/libtovalu.so.26 usr/lib/libmoxu.so.26 usr/lib/liblumou.so.26 usr/lib/libtovalk.so
             usr/lib/libtovalu_translator.so.26 usr/include/tovalu/tovalu.h
             usr/include/tovalu/translator/tSampleTranslator.h usr/lib/cmake/tovalu/tovaluConfig.cmake
             usr/lib/pkgconfig/tovalu.pc)
  string(REPLACE "." "\\." pattern "${file}")
  if(NOT contents MATCHES " \\./${pattern}( |\n)")
    message(FATAL_ERROR "the package lacks /${file}:\n${contents}")
  endif()
endforeach()
if(contents MATCHES "moxuTesting|gtest|_test")
  message(FATAL_ERROR "the package holds test files:\n${contents}")
endif()
run(${DPKG_DEB} --field ${deb} Depends)
set(depends "${run_output}")
if(NOT depends MATCHES "libstdc\\+\\+6")
  message(FATAL_ERROR "the package declares no dependency on the C++ runtime: '${depends}'")
endif()

# Unpacked anywhere, the command finds its libraries beside it.
run(${DPKG_DEB} --extract ${deb} ${WORK_DIR}/root)
file(WRITE ${WORK_DIR}/empty.status "")
execute_process(COMMAND ${WORK_DIR}/root/usr/bin/tovalu status ${WORK_DIR}/empty.status RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err MATCHES "is not a status stream: the input is empty")
  message(FATAL_ERROR "the packaged tovalu status ended with ${result}:\n${out}\n${err}")
endif()
message(STATUS "the Debian package holds what it should and its command runs")
