// The one processor-specific piece of the library: reading the time stamp counter.
#include <chrono>

#include "tTrace.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#  if defined(_MSC_VER)
#    include <intrin.h>
#  else
#    include <x86intrin.h>
#  endif
#  define TOVALU_HAVE_RDTSC 1
#endif

namespace nTOVAL100 {

unsigned __int64 readTimeStampCounter() {
#if defined(TOVALU_HAVE_RDTSC)
  return __rdtsc();
#else
  // Portable fallback: a monotonic tick counter in nanoseconds.
  return static_cast<unsigned __int64>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
#endif
}

}  // namespace nTOVAL100
