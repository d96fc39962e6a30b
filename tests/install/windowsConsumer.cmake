# cmake -P script behind the install_consumer_windows test (see CMakeLists.txt for its variables):
# packs the Windows build's zip, unpacks it, builds the consumer project against it with the
# project's toolchain file and CMAKE_PREFIX_PATH alone, and runs the programs under Wine with
# nothing but the package's bin/ on their path.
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

foreach(file bin/tovalu.dll bin/moxu.dll bin/lumou.dll bin/tovalk.dll bin/tovalu_translator.dll bin/tovalu.exe
             bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll include/tovalu/tovalu.h
             include/tovalu/translator/tSampleTranslator.h lib/cmake/tovalu/tovaluConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the zip lacks ${file}")
  endif()
endforeach()

set(build ${WORK_DIR}/consumer)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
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
run_windows("tovalu status" ${prefix}/bin/tovalu.exe status failure.status)
expect_match("${out}" "\tComponent Name = consumer\n\tFile Name = consumer/measure\n" "tovalu status")
expect_match("${out}" "Report:\n${report}\n" "tovalu status")
message(STATUS "the Windows consumer built against the zip and ran")
