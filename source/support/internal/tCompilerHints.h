// Inlining and placement hints for the compilers that take them; empty elsewhere. Written on the
// definition's own line, so that a function's head reads the same with and without them.
#pragma once

#if defined(__GNUC__)
#  define TOVALU_ALWAYS_INLINE __attribute__((always_inline))
#  define TOVALU_NOINLINE __attribute__((noinline))
#  define TOVALU_COLD __attribute__((noinline, cold))
#else
#  define TOVALU_ALWAYS_INLINE
#  define TOVALU_NOINLINE
#  define TOVALU_COLD
#endif
