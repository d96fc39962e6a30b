// Call stacks of the platform stand-in on Windows: the system's stack walk of the calling thread.
#include <windows.h>

#include <cstdint>

#include "../../../source/platform/moxDiagnostics.h"

unsigned int _moxGetCallStack(unsigned int count, unsigned int skip, unsigned __int64* addresses) {
  if (addresses == nullptr || count == 0) return 0;
  // Older systems walk at most 62 frames per call.
  constexpr unsigned int kMaxFrames = 62;
  void* frames[kMaxFrames];
  const unsigned int wanted = count < kMaxFrames ? count : kMaxFrames;
  // Frame 0 would be this function; the caller's own frame comes next.
  const unsigned int captured = skip < kMaxFrames ? CaptureStackBackTrace(1 + skip, wanted, frames, nullptr) : 0;
  for (unsigned int i = 0; i < captured; ++i) addresses[i] = reinterpret_cast<std::uintptr_t>(frames[i]);
  for (unsigned int i = captured; i < count; ++i) addresses[i] = 0;
  return captured;
}
