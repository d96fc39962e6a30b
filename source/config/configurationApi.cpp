// The exported configuration functions: thin forwarders to the process-wide registry.
#include "configurationApi.h"

#include "internal/tInstanceRegistry.h"

namespace nTOVAL100 {

// The registry can also report why no handle was given, through a second argument. It is left out
// here, so a caller sees only the 0.
unsigned long acquireInstance(const char* target) { return tInstanceRegistry::getInstance().acquireInstance(target); }

void releaseInstance(unsigned long handle) { tInstanceRegistry::getInstance().releaseInstance(handle); }

void configure(unsigned long handle) { tInstanceRegistry::getInstance().configure(handle); }

void configure(unsigned long handle, const char* text) { tInstanceRegistry::getInstance().configure(handle, text); }

void configure(unsigned long handle, int argc, char** const argv) {
  tInstanceRegistry::getInstance().configure(handle, argc, argv);
}

void inquire(unsigned long handle, char* buffer, unsigned int size, unsigned int* needed) {
  // For a handle that is not registered the registry returns without touching buffer or needed, so
  // a caller that reads needed afterwards must give it a value first.
  tInstanceRegistry::getInstance().inquire(handle, buffer, size, needed);
}

void pushConfiguration(unsigned long handle) { tInstanceRegistry::getInstance().pushConfiguration(handle); }

// The registry returns nothing, so an unknown handle goes unnoticed here.
void popConfiguration(unsigned long handle) { tInstanceRegistry::getInstance().popConfiguration(handle); }

}  // namespace nTOVAL100
