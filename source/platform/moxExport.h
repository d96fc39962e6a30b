// Symbol visibility of the platform layer stand-in (moxu).
#pragma once

#if defined(_WIN32)
#  if defined(MOXU_BUILDING)
#    define MOXU_API __declspec(dllexport)
#  else
#    define MOXU_API __declspec(dllimport)
#  endif
#else
#  define MOXU_API __attribute__((visibility("default")))
#endif
