// Symbol visibility of the sample translator library.
#pragma once

#if defined(_WIN32)
#  if defined(TOVALU_TRANSLATOR_BUILDING)
#    define TOVALU_TRANSLATOR_API __declspec(dllexport)
#  else
#    define TOVALU_TRANSLATOR_API __declspec(dllimport)
#  endif
#else
#  define TOVALU_TRANSLATOR_API __attribute__((visibility("default")))
#endif
