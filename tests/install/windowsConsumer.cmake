# cmake -P script behind the install_consumer_windows test (see CMakeLists.txt for its variables):
# packs the Windows build's zip and its debug zip, checks that the binaries carry no debug
# information but a link to their .debug file in the debug zip, unpacks the zip, builds the
# consumer project against it with the zip's own toolchain file and CMAKE_PREFIX_PATH alone, and
# runs the programs under Wine with nothing but the package's bin/ on their path.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/scriptHelpers.cmake)

# Runs a Windows program of the consumer under Wine; sets out, err.
function(run_windows what)
  execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  string(REPLACE "\r\n" "\n" stdout "${stdout}")
  string(REPLACE "\r\n" "\n" stderr "${stderr}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} ended with ${result}\n${stdout}\n${stderr}")
  endif()
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -E env --unset=DESTDIR cpack -G ZIP -B ${WORK_DIR}/package --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB zip ${WORK_DIR}/package/tovalu-*-win64.zip)
if(NOT zip)
  message(FATAL_ERROR "cpack made no tovalu-*-win64.zip in ${WORK_DIR}/package")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${WORK_DIR}/unpacked)
get_filename_component(package_name ${zip} NAME_WLE)
set(prefix ${WORK_DIR}/unpacked/${package_name})

set(toolchain ${prefix}/lib/cmake/tovalu/mingw-w64-x86_64.cmake)
set(project_binaries bin/tovalu.dll bin/moxu.dll bin/lumou.dll bin/tovalk.dll bin/tovalu_translator.dll)
if(HAS_COMMAND)
  list(APPEND project_binaries bin/tovalu.exe)
endif()
foreach(file ${project_binaries} bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll
             include/tovalu/tovalu.h include/tovalu/translator/tSampleTranslator.h
             lib/cmake/tovalu/tovaluConfig.cmake ${toolchain})
  if(NOT IS_ABSOLUTE ${file})
    set(file ${prefix}/${file})
  endif()
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the zip lacks ${file}")
  endif()
endforeach()

# The debug information lives in the debug zip, one .debug file per binary, which the binary names.
set(debug_zip ${WORK_DIR}/package/${package_name}-debug.zip)
if(NOT EXISTS ${debug_zip})
  message(FATAL_ERROR "cpack made no ${package_name}-debug.zip")
endif()
file(ARCHIVE_EXTRACT INPUT ${debug_zip} DESTINATION ${WORK_DIR}/unpacked-debug)
set(debug_prefix ${WORK_DIR}/unpacked-debug/${package_name}-debug)
# Every DLL and program of the zip, the compiler's runtime DLLs too, carries a debug link instead.
file(GLOB binaries RELATIVE ${prefix} ${prefix}/bin/*.dll ${prefix}/bin/*.exe)
foreach(binary ${binaries})
  run(${OBJDUMP} -h ${prefix}/${binary})
  if(run_output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary} of the zip still holds its debug information")
  endif()
  if(NOT run_output MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "${binary} of the zip names no debug file")
  endif()
endforeach()
foreach(binary ${project_binaries})
  run(${OBJDUMP} -h ${debug_prefix}/${binary}.debug)
  if(NOT run_output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary}.debug of the debug zip holds no debug information")
  endif()
endforeach()

set(build ${WORK_DIR}/consumer)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${toolchain}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCONSUMER_MODE=config -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${build} --parallel 4)

# The programs find the DLLs through the search path, as on Windows with the package's bin/ on PATH.
string(REPLACE "/" "\\" windows_bin "Z:${prefix}/bin")
set(ENV{WINEPATH} "${windows_bin}")
set(ENV{MOXU_DEBUG_OUTPUT} stderr)
unset(ENV{TVL_TRACE_CONFIG})
unset(ENV{TVL_ASSERT_CONFIG})
unset(ENV{MOXU_MODULE_PATH})

run_windows("consumer" ${build}/consumer.exe)
expect_match("${err}" "\\[consumer--[0-9]+--consumer\\.cpp-+\\] consumer traced 0x2A\n" "trace")
expect_match("${err}" "\\] ASSERTION WARNING: consumer contract\n" "contract")
expect_match("${out}" "Error Code = -50352\n" "status")
expect_match("${out}" "version: 26\\.3\\.0 260300 26\\.3\\.0f213\n" "version")

run_windows("translator consumer" ${build}/translator_consumer.exe failure.status)
set(report "Measurement failed: Channel = 3 Message = sensor cable unplugged")
expect_match("${out}" "report: ${report}\n" "translator")
if(HAS_COMMAND)
  run_windows("tovalu status" ${prefix}/bin/tovalu.exe status failure.status)
  expect_match("${out}" "\tComponent Name = consumer\n\tFile Name = consumer/measure\n" "tovalu status")
  expect_match("${out}" "Report:\n${report}\n" "tovalu status")
endif()
message(STATUS "the Windows consumer built against the zip and ran")
if(NOT HAS_COMMAND)
  message("skipped: the zip's tovalu.exe: the command is not built (CLI11 not found)")
endif()
