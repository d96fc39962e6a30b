// Symbol visibility of the object broker stand-in (lumou).
#pragma once

#if defined(_WIN32)
#  if defined(LUMOU_BUILDING)
#    define LUMOU_API __declspec(dllexport)
#  else
#    define LUMOU_API __declspec(dllimport)
#  endif
#else
#  define LUMOU_API __attribute__((visibility("default")))
#endif
