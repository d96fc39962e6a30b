// Call-stack capture of the platform stand-in on POSIX systems: the C library's backtrace. (On
// Windows, windows/moxCallStack.cpp.)
#if !defined(_WIN32)

#include <execinfo.h>

#include <cstdint>

#include "../../source/platform/moxDiagnostics.h"

unsigned int _moxGetCallStack(unsigned int count, unsigned int skip, unsigned __int64* addresses) {
  if (addresses == nullptr || count == 0) return 0;
  constexpr int kMaxFrames = 64;
  void* frames[kMaxFrames];
  const int captured = ::backtrace(frames, kMaxFrames);
  // Frame 0 is this function; the caller's own frame comes next.
  const unsigned int first = 1 + skip;
  unsigned int n = 0;
  for (unsigned int i = first; i < static_cast<unsigned int>(captured) && n < count; ++i)
    addresses[n++] = reinterpret_cast<std::uintptr_t>(frames[i]);
  for (unsigned int i = n; i < count; ++i) addresses[i] = 0;
  return n;
}

#endif
