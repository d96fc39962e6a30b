# What a Windows build needs beyond the common settings: DLL names without "lib", every DLL and
# program in one folder (the loader looks next to the program and next to moxu.dll), the compiler's
# runtime DLLs copied there, and a Wine wrapper as the emulator of a cross-build.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

if(MINGW)
  set(TOVALU_MINGW_RUNTIME_DLLS "")
  file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${dll_path}" AND EXISTS "${dll_path}")
      file(COPY ${dll_path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
      list(APPEND TOVALU_MINGW_RUNTIME_DLLS ${dll_path})
    else()
      message(WARNING "${dll} not found: programs need it on their PATH to run")
    endif()
  endforeach()
endif()

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TOVALU_WINE NAMES wine64 wine)
  find_program(TOVALU_WINESERVER NAMES wineserver64 wineserver)
  if(TOVALU_WINE AND TOVALU_WINESERVER)
    set(TOVALU_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the tests run in")
    # The server outlives the last program by this many seconds, so consecutive tests share it.
    set(TOVALU_WINESERVER_IDLE 60)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  else()
    message(STATUS "Wine not found: the Windows programs are built but cannot be run here")
  endif()
endif()
