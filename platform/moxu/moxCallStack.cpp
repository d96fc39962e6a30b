// Call-stack capture of the platform stand-in on POSIX systems (on Windows, windows/moxCallStack.cpp).
#if !defined(_WIN32)

#  include <dlfcn.h>
#  include <execinfo.h>

#  include <cstdint>

#  include "../../source/platform/moxDiagnostics.h"

namespace {

typedef int (*tBacktrace)(void** frames, int size);

// Whether the process runs under ThreadSanitizer (the program or any library built with it):
// its runtime's entry point is then in the global scope, whichever way this module was built.
bool underThreadSanitizer() { return ::dlsym(RTLD_DEFAULT, "__tsan_init") != nullptr; }

// libunwind's unw_backtrace walks frames through a per-thread cache of their layouts, many times
// faster than the C library's backtrace. It is loaded privately (RTLD_LOCAL) so that its copy of
// the exception-handling entry points never replaces the C++ runtime's; without it, backtrace.
// Not under ThreadSanitizer: the cache's destructor at thread exit runs inside the sanitizer's
// lock hooks and crashes there, so such a process walks with backtrace, which keeps no cache.
tBacktrace findUnwinder() {
  if (underThreadSanitizer()) return &::backtrace;
  void* library = ::dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
  if (library != nullptr) {
    if (void* entry = ::dlsym(library, "unw_backtrace")) return reinterpret_cast<tBacktrace>(entry);
    ::dlclose(library);
  }
  return &::backtrace;
}

tBacktrace unwinder() {
  static const tBacktrace found = findUnwinder();
  return found;
}

// Under ThreadSanitizer backtrace is reached through the sanitizer's own wrapper, whose frames
// come first (up to kWrapperFrames): the walk then starts at the frame that returns into the
// capture itself.
constexpr unsigned int kWrapperFrames = 4;
bool wrapped() {
  static const bool found = underThreadSanitizer();
  return found;
}
unsigned int ownFrame(void* const* frames, int captured, const void* capture) {
  if (!wrapped()) return 0;
  for (int i = 0; i < captured && i < static_cast<int>(kWrapperFrames); ++i) {
    Dl_info info{};
    if (::dladdr(frames[i], &info) != 0 && info.dli_saddr == capture) return static_cast<unsigned int>(i);
  }
  return 0;
}

}  // namespace

// Kept out of line so that frame 0 of every capture is this function, whoever calls it.
__attribute__((noinline)) unsigned int _moxGetCallStack(unsigned int count, unsigned int skip,
                                                        unsigned __int64* addresses) {
  if (addresses == nullptr || count == 0) return 0;
  constexpr unsigned int kMaxFrames = 128;
  void* frames[kMaxFrames];
  // This function's frame, the skipped ones and the ones kept: the walk stops there.
  unsigned int first = 1 + (skip < kMaxFrames - 1 ? skip : kMaxFrames - 1);
  const unsigned int slack = wrapped() ? kWrapperFrames : 0;
  const unsigned int wanted = count + slack < kMaxFrames - first ? first + count + slack : kMaxFrames;
  const int captured = unwinder()(frames, static_cast<int>(wanted));
  first += ownFrame(frames, captured, reinterpret_cast<const void*>(&_moxGetCallStack));
  unsigned int n = 0;
  for (unsigned int i = first; i < static_cast<unsigned int>(captured > 0 ? captured : 0) && n < count; ++i)
    addresses[n++] = reinterpret_cast<std::uintptr_t>(frames[i]);
  for (unsigned int i = n; i < count; ++i) addresses[i] = 0;
  return n;
}

#endif
