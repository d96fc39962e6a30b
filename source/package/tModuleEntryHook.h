// The last static object of the library: the point where the operating system's module entry
// runs. On POSIX systems, where a shared object has no entry function, the hook's constructor
// runs process attach once every other static object is built, and its destructor runs process
// detach before any of them is destroyed. On Windows DllMain does both and the hook does nothing.
#pragma once

namespace nTOVAL100 {

class tModuleEntryHook {
 public:
  tModuleEntryHook();
  ~tModuleEntryHook();

  tModuleEntryHook(const tModuleEntryHook&) = delete;
  tModuleEntryHook& operator=(const tModuleEntryHook&) = delete;
};

}  // namespace nTOVAL100
