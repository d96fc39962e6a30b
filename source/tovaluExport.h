// Symbol visibility of the tovalu library.
#pragma once

#if defined(_WIN32)
#  if defined(TOVALU_BUILDING)
#    define TOVALU_API __declspec(dllexport)
#  else
#    define TOVALU_API __declspec(dllimport)
#  endif
#else
#  define TOVALU_API __attribute__((visibility("default")))
#endif
