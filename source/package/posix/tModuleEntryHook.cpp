// Process attach and detach of the library as an ELF shared object.
#include "../tModuleEntryHook.h"

#include <dlfcn.h>

#include <cstring>

#include "../tModulePackage.h"

namespace nTOVAL100 {

namespace {

bool queryFileName(char* buffer, unsigned int size) {
  Dl_info info{};
  // Any address inside this library names its file.
  if (dladdr(reinterpret_cast<void*>(&queryFileName), &info) == 0 || info.dli_fname == nullptr || size == 0)
    return false;
  std::strncpy(buffer, info.dli_fname, size - 1);
  buffer[size - 1] = '\0';
  return true;
}

const tModulePackage::tModuleIdentity kIdentity = {"libtovalu.so", &queryFileName};

}  // namespace

tModuleEntryHook::tModuleEntryHook() {
  // A load-time constructor cannot refuse the load. A failed start (the kernel twin cannot be
  // loaded) is logged, the detach path undoes what the start did, and the library stays usable
  // without its twin: kernel handles are made but send nothing.
  tModulePackage& package = tModulePackage::getInstance();
  if (!package.processAttach(kIdentity)) package.processDetach();
}

tModuleEntryHook::~tModuleEntryHook() { tModulePackage::getInstance().processDetach(); }

}  // namespace nTOVAL100
