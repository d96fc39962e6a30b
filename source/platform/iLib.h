// Module loading of the platform layer.
#pragma once

#include "moxExport.h"
#include "moxTypes.h"

// A loaded module. Obtained with libLoad, given back with libUnload.
class MOXU_API iLib {
 public:
  struct tParamLoad {
    unsigned int version;  // 1
    const char* locator;   // where the module is, e.g. kMoxKernelTwinLocator
    unsigned int flags;    // 0
  };

  // The interface the module offers under name, or null. reserved is 0.
  virtual void* getInterface(const char* name, unsigned int reserved) = 0;

 protected:
  virtual ~iLib() = default;
};

// Locator of the kernel twin: kernel transport, local machine, module tovalk.
constexpr const char* kMoxKernelTwinLocator = "moxktp://localhost/tovalk";

// Loads the module a locator names. Returns null and a negative status when it is absent.
MOXU_API iLib* libLoad(const iLib::tParamLoad& param, long* status);

// Unloads a module from libLoad; null is allowed. status may be null.
MOXU_API void libUnload(iLib* lib, long* status);

// Status codes of module loading.
constexpr long kMoxStatusLibBadLocator = -50600;  // the locator is not understood
constexpr long kMoxStatusLibNotFound = -50601;    // no module was found where the locator points
constexpr long kMoxStatusLibBadModule = -50602;   // the module has no interface entry

// A loadable module exports this C function; getInterface forwards to it.
extern "C" typedef void* (*tMoxModuleGetInterface)(const char* name, unsigned int reserved);
#define MOX_MODULE_GET_INTERFACE_SYMBOL "moxModuleGetInterface"
#if defined(_WIN32)
#  define MOX_MODULE_EXPORT __declspec(dllexport)
#else
#  define MOX_MODULE_EXPORT __attribute__((visibility("default")))
#endif
