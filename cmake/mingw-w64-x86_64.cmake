# Cross-build for Windows x86-64 with MinGW-w64 (posix thread model, for std::thread and std::mutex).
# Programs run under Wine through the wrapper the build writes (see TovaluWindows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVALU_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVALU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVALU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVALU_MINGW_TRIPLET}-windres)

# Libraries and packages come from the cross-compiler's own tree, never from the build machine's,
# and from the prefixes the user names: a folder in CMAKE_PREFIX_PATH (for example an unpacked
# tovalu package) is a root as well, so it is searched as it is instead of under the MinGW tree.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVALU_MINGW_TRIPLET})
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
endforeach()
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" environment_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${environment_prefixes})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
