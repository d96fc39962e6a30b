// TEMPORARY: placeholders for members still being written, so the library links meanwhile.
// Each piece is deleted from here by the change that implements it.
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

void tTraceFilter::applyExpression(const char*) {}
void tTraceFilter::removeField(tField) {}
void tTraceFilter::clear() {}
void tTraceFilter::appendText(tInquireWriter&) const {}

}  // namespace nTOVAL100
