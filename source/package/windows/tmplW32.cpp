// The module entry of tovalu.dll. The C runtime builds the library's static objects before it
// passes process attach to DllMain and destroys them after process detach returns; a FALSE answer
// to process attach makes the runtime run process detach and the destruction, and LoadLibrary
// fails.
#include <windows.h>

#include "../../support/internal/tReaderEpochs.h"
#include "../../control/tControlStartUp.h"
#include "../tModuleEntryHook.h"
#include "../tModulePackage.h"

namespace nTOVAL100 {

namespace {

HMODULE gModule = nullptr;

bool queryFileName(char* buffer, unsigned int size) {
  if (size == 0) return false;
  const DWORD length = GetModuleFileNameA(gModule, buffer, size);
  buffer[size - 1] = '\0';
  return length != 0;
}

const tModulePackage::tModuleIdentity kIdentity = {"tovalu.dll", &queryFileName};

}  // namespace

// DllMain runs the entry; the hook has nothing to do here.
tModuleEntryHook::tModuleEntryHook() {}
tModuleEntryHook::~tModuleEntryHook() {}

}  // namespace nTOVAL100

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  using nTOVAL100::tModulePackage;
  tModulePackage& package = tModulePackage::getInstance();
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      nTOVAL100::gModule = instance;
      if (!package.processAttach(nTOVAL100::kIdentity)) return FALSE;
      // After the start: the control endpoint, when TVL_CONTROL=on.
      nTOVAL100::tControlStartUp::startUp();
      return TRUE;
    case DLL_THREAD_ATTACH: package.threadAttach(); return TRUE;
    case DLL_THREAD_DETACH: package.threadDetach(); return TRUE;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved not null) the system has already ended the other threads, the
      // endpoint's and maybe some inside a line: the stop steps wait for lines only so long.
      nTOVAL100::tReaderEpochs::stopping();
      // The endpoint closes before the module stops.
      nTOVAL100::tControlStartUp::shutDown(reserved != nullptr);
      package.processDetach();
      return TRUE;
    default: return TRUE;
  }
}
