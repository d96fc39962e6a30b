// Entry of tovalu.dll: the module holds the kernel twin for its whole life, and a twin that cannot
// be loaded fails the module's own load.
#include <windows.h>

#include "../../platform/iLib.h"

namespace {

iLib* gKernelModule = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      long status = 0;
      const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
      gKernelModule = libLoad(param, &status);
      return status >= 0 && gKernelModule != nullptr ? TRUE : FALSE;
    }
    case DLL_PROCESS_DETACH:
      libUnload(gKernelModule, nullptr);
      gKernelModule = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}
