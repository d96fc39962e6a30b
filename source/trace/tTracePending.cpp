// TEMPORARY: placeholders for members still being written, so the library links meanwhile.
// Each piece is deleted from here by the change that implements it.
#include <cstdlib>
#include <new>

#include "../platform/moxMemory.h"
#include "tTrace.h"
#include "tTraceFilter.h"

namespace nTOVAL100 {

// --- filter ---
tTraceFilter::tTraceFilter() { _sentinel.previous = _sentinel.next = &_sentinel; }
tTraceFilter::~tTraceFilter() = default;
tTraceFilter* tTraceFilter::create() {
  void* block = _memNewUsingCRT(sizeof(tTraceFilter), 0, nullptr);
  return block != nullptr ? new (block) tTraceFilter : nullptr;
}
void tTraceFilter::destroy(tTraceFilter* filter) {
  if (filter == nullptr) return;
  filter->~tTraceFilter();
  _memDelete(filter);
}
void tTraceFilter::addCondition(tConjunction, tField, const char*) {}
bool tTraceFilter::passes(const char*, tSSVersion, std::uint32_t, const char*, std::uint32_t) const { return true; }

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
