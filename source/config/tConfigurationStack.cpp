#include "tConfigurationStack.h"

#include <cstring>

#include "../platform/moxMemory.h"

namespace nTOVAL100 {

tConfigurationStack::~tConfigurationStack() {
  for (unsigned int i = 0; i < _count; ++i) _memDelete(_entries[i].text);
  _memDelete(_entries);
}

bool tConfigurationStack::push(char* text, const void* tag) {
  if (_count == _capacity) {
    const unsigned int grown = _capacity == 0 ? 1 : _capacity * 2;
    // Unsigned doubling wraps: 0x80000000 * 2 is 0, which is below the old capacity.
    if (grown < _capacity) {  // the capacity cannot double any further
      _failed = true;
      _memDelete(text);
      return false;
    }
    auto* entries = static_cast<tEntry*>(_memNewUsingCRT(sizeof(tEntry) * grown, 0, nullptr));
    if (entries == nullptr) {
      _failed = true;
      _memDelete(text);
      return false;
    }
    if (_count > 0) std::memcpy(entries, _entries, sizeof(tEntry) * _count);
    _memDelete(_entries);
    _entries = entries;
    _capacity = grown;
  }
  _entries[_count++] = tEntry{text, tag};
  return true;
}

bool tConfigurationStack::pop(char*& text, const void*& tag) {
  if (_count == 0) return false;
  --_count;
  text = _entries[_count].text;
  tag = _entries[_count].tag;
  return true;
}

}  // namespace nTOVAL100
