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

// Lets the compiler check the arguments of a printf-style function against its format, as it
// does for printf (a member function counts its object as argument 1). MinGW's printf archetype
// is the Microsoft one; the library's format engine follows the C standard's conversions.
#if defined(__MINGW32__)
#  define TOVALU_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#  define TOVALU_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#  define TOVALU_PRINTF_FORMAT(f, a)
#endif
