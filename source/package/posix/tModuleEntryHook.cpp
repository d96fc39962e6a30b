// Process attach and detach of the library as an ELF shared object.
#include "../tModuleEntryHook.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

#include "../../support/internal/tReaderEpochs.h"
#include "../../platform/iLib.h"
#include "../../platform/moxDiagnostics.h"
#include "../../platform/moxTypes.h"
#include "../tForkSafety.h"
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

// Why the platform loader gave the status it gave.
const char* reasonOf(long status) {
  switch (status) {
    case kMoxStatusLibBadLocator: return "the locator is not understood";
    case kMoxStatusLibNotFound: return "no module was found where the locator points";
    case kMoxStatusLibBadModule: return "the module offers no interface entry";
    case kMoxStatusMemoryNotAvailable: return "memory was not available";
    default: return "the platform loader refused it";
  }
}

}  // namespace

tModuleEntryHook::tModuleEntryHook() {
  // Every object the fork steps reach is built by now. The system forgets them when the library
  // is unloaded.
  ::pthread_atfork(&tForkSafety::prepare, &tForkSafety::parent, &tForkSafety::child);
  // A load-time constructor cannot refuse the load. A failed start (the kernel twin cannot be
  // loaded) is logged, the detach path undoes what the start did, and the library stays usable
  // without its twin: kernel targets give no handle. The event log is not where a developer
  // looks first, so the failure is also said on the debugger output.
  tModulePackage& package = tModulePackage::getInstance();
  if (package.processAttach(kIdentity)) return;
  const long status = package.getAttachStatus();
  ssprintf("tovalu: the kernel twin %s could not be loaded for %s (status %ld: %s); running without it, "
           "kernel targets give no handle\n",
           kMoxKernelTwinLocator, package.getFileName(), status, reasonOf(status));
  package.processDetach();
}

tModuleEntryHook::~tModuleEntryHook() {
  // The module stops: the stop steps wait for lines of other threads only so long.
  tReaderEpochs::stopping();
  tModulePackage::getInstance().processDetach();
}

}  // namespace nTOVAL100
