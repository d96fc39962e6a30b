// TEMPORARY: placeholders for members still being written, so the library links meanwhile.
// Each piece is deleted from here by the change that implements it.
#include <cstdlib>

#include "../platform/moxMemory.h"
#include "tTrace.h"

namespace nTOVAL100 {

// --- configuration ---
void tTrace::configure(int, char** const) {}
void tTrace::configure() {
  const char* text = std::getenv(_configVariable);
  if (text != nullptr) tConfigurable::configure(text);
}
void tTrace::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (needed != nullptr) *needed = 1;
}
void tTrace::pushConfiguration() {}
void tTrace::popConfiguration() {}
iTraceDestination* tTrace::setDestination(iTraceDestination& destination) {
  iTraceDestination* old = _destination;
  _destination = &destination;
  return old;
}

}  // namespace nTOVAL100

// --- configuration API (no registry yet: no instance can be acquired) ---
#include "../config/configurationApi.h"
namespace nTOVAL100 {
unsigned long acquireInstance(const char*) { return 0; }
void releaseInstance(unsigned long) {}
void configure(unsigned long) {}
void configure(unsigned long, const char*) {}
void configure(unsigned long, int, char** const) {}
void inquire(unsigned long, char*, unsigned int, unsigned int*) {}
void pushConfiguration(unsigned long) {}
void popConfiguration(unsigned long) {}
}  // namespace nTOVAL100
