#include "tModulePackage.h"

#include <cstring>

#include "../config/internal/libraryVersion.h"
#include "../config/internal/tKernelInstance.h"
#include "../platform/moxDiagnostics.h"

#ifndef TOVALU_BUILD_CONFIGURATION
#  define TOVALU_BUILD_CONFIGURATION "unspecified"
#endif

namespace nTOVAL100 {

namespace {
// No data but plain values: usable before and after every static object of the library.
tModulePackage gModulePackage;

constexpr const char kCallbackName[] = "ssMain";
constexpr const char kModuleVersionText[] =
    TOVALU_LIBRARY_VERSION_TEXT " " __DATE__ " " __TIME__ " tovalu " TOVALU_BUILD_CONFIGURATION " build";
}  // namespace

tModulePackage& tModulePackage::getInstance() { return gModulePackage; }

const char* tModulePackage::getModuleVersionText() { return kModuleVersionText; }

long tModulePackage::ssMain(unsigned int event) { return gModulePackage._handle(event); }

long tModulePackage::_handle(unsigned int event) {
  switch (event) {
    case kEventLoad: {
      long status = 0;
      const iLib::tParamLoad param = {1, kMoxKernelTwinLocator, 0};
      _kernelModule = libLoad(param, &status);
      return status;
    }
    case kEventUnload: {
      long status = 0;
      libUnload(_kernelModule, &status);
      _kernelModule = nullptr;
      return status;
    }
    default: return 0;
  }
}

void tModulePackage::_log(unsigned int event) const {
  pkgModulePackageEventLog(event, _identity != nullptr ? _identity->moduleName : "", kModuleVersionText, kCallbackName,
                           &tModulePackage::ssMain);
}

bool tModulePackage::processAttach(const tModuleIdentity& identity) {
  // Only the address is kept, and _log still reads it during detach, so the identity must outlive
  // processDetach.
  _identity = &identity;
  _loaded = false;
  _started = false;
  _attachStatus = 0;
  tKernelInstance::openTwinAccess();

  _log(kEventLoad);
  long status = ssMain(kEventLoad);
  if (status >= 0) {
    // Set before the start event runs, so that after a failed start processDetach still unloads
    // the twin. If the load itself fails, say with -50601, both flags stay false and neither event
    // runs there.
    _loaded = true;
    _log(kEventStart);
    status = ssMain(kEventStart);
    if (status >= 0) {
      _started = true;
      return true;
    }
  }
  _attachStatus = status;
  _reportAttachFailure(status);
  return false;
}

void tModulePackage::_reportAttachFailure(long status) {
  if (_identity == nullptr || _identity->queryFileName == nullptr ||
      !_identity->queryFileName(_fileName, kFileNameSize))
    std::strcpy(_fileName, "Unknown");
  _fileName[kFileNameSize - 1] = '\0';
  _moxLogEvent(kAttachFailureSource, kAttachFailureLocation, kAttachFailureValue, "",
               "DllMain(DLL_PROCESS_ATTACH) of %s failed with status %d\n", _fileName, static_cast<int>(status));
}

void tModulePackage::processDetach() {
  // Clearing each flag keeps a second call from repeating its event.
  if (_started) {
    ssMain(kEventStop);
    _log(kEventStop);
    _started = false;
  }
  if (_loaded) {
    ssMain(kEventUnload);
    _log(kEventUnload);
    _loaded = false;
  }
  // What runs after this (the exit-time destruction, a saved configuration popped by it) must not
  // load the twin again or call into one whose objects are already gone.
  tKernelInstance::closeTwinAccess();
}

void tModulePackage::threadAttach() { ssMain(kEventThreadAttach); }

void tModulePackage::threadDetach() { ssMain(kEventThreadDetach); }

}  // namespace nTOVAL100
