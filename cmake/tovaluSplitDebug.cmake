# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) before it packs the Windows zip: the debug information of
# every DLL and program (the compiler's runtime DLLs too) moves into a .debug file of its own, the binary keeps a GNU
# debug link naming that file, and the .debug files are packed as a second zip, NAME-debug.zip,
# laid out as the first one (put them beside the binaries for a debugger to find them).
cmake_policy(VERSION 3.25)
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(debug_name ${CPACK_PACKAGE_FILE_NAME}-debug)
set(debug_root ${CPACK_TOPLEVEL_DIRECTORY}/${debug_name})
file(REMOVE_RECURSE ${debug_root})
file(MAKE_DIRECTORY ${debug_root}/bin)

function(objcopy)
  execute_process(COMMAND ${CPACK_TOVALU_OBJCOPY} ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_TOVALU_OBJCOPY} ${ARGN} failed (${result}): ${err}")
  endif()
endfunction()

file(GLOB binaries ${stage}/bin/*.dll ${stage}/bin/*.exe)
set(split 0)
foreach(binary ${binaries})
  get_filename_component(name ${binary} NAME)
  set(debug ${debug_root}/bin/${name}.debug)
  objcopy(--only-keep-debug ${binary} ${debug})
  objcopy(--strip-debug ${binary})
  objcopy(--add-gnu-debuglink=${debug} ${binary})
  math(EXPR split "${split} + 1")
endforeach()
if(split EQUAL 0)
  message(FATAL_ERROR "no DLL or program in ${stage}/bin")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${CPACK_PACKAGE_DIRECTORY}/${debug_name}.zip --format=zip ${debug_name}
                WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing ${debug_name}.zip failed")
endif()
message(STATUS "debug information of ${split} binaries in ${CPACK_PACKAGE_DIRECTORY}/${debug_name}.zip")
