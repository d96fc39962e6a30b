/*
 * Saves configurations as texts on a growing array and restores them newest first. pushInquired
 * asks a source for its text and hands it to push; popAndApply pops a text, splits it into tokens
 * and configures a target with them. The stack owns a text from push until pop, then the popping
 * caller does.
 */
#include "tConfigurationStack.h"

#include <cstring>

#include "../platform/moxMemory.h"
#include "internal/tFindingsCollector.h"
#include "tConfigurable.h"
#include "internal/tOptionTokens.h"

namespace nTOVAL100 {

tConfigurationStack::~tConfigurationStack() {
  for (unsigned int i = 0; i < _count; ++i) _memDelete(_entries[i].text);
  _memDelete(_entries);
}

bool tConfigurationStack::push(char* text, const void* tag) {
  if (_count == _capacity) {
    const unsigned int grown = _capacity == 0 ? 1 : _capacity * 2;
    // Unsigned doubling wraps: 2147483648 becomes 0, which is below the old capacity.
    if (grown < _capacity) {  // the capacity cannot double any further
      _failed = true;
      // push owns text even when it fails, so the caller must not free it again.
      _memDelete(text);
      return false;
    }
    auto* entries = static_cast<tEntry*>(_memNewUsingCRT(sizeof(tEntry) * grown, 0, nullptr));
    if (entries == nullptr) {
      _failed = true;
      _memDelete(text);
      return false;
    }
    // On the first push _entries is null, which memcpy must not be given even for 0 bytes.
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

bool tConfigurationStack::pushInquired(tConfigurable& source, const void* tag) {
  unsigned int needed = 0;
  // This call only measures: a text of 9 characters reports 10, which leaves room for the
  // terminator.
  source.inquire(nullptr, 0, &needed);
  char* text = needed > 0 ? static_cast<char*>(_memNewUsingCRT(needed, 0, nullptr)) : nullptr;
  bool pushed = false;
  if (text != nullptr) {
    source.inquire(text, needed, nullptr);
    pushed = push(text, tag);
  }
  if (!pushed)
    tFindingsCollector().finding(
        "pushConfiguration: the configuration could not be saved (out of memory after %u saved "
        "ones); a later pop restores an earlier one",
        _count);
  return pushed;
}

bool tConfigurationStack::popAndApply(tConfigurable& target, const void*& tag) {
  char* text = nullptr;
  if (!pop(text, tag)) {
    tFindingsCollector().finding("popConfiguration: no configuration was pushed; nothing is restored");
    return false;
  }
  bool applied = false;
  {
    tOptionTokens tokens(text);
    // A null vector with a count of 0 is still applied; with a higher count it means the split ran
    // out of memory.
    if (tokens.vector() != nullptr || tokens.count() == 0) {
      target.configure(tokens.count(), tokens.vector());
      applied = true;
    } else {
      tFindingsCollector().finding(
          "popConfiguration: the saved configuration could not be split (out of memory); it is "
          "dropped unapplied");
    }
  }
  _memDelete(text);
  return applied;
}

}  // namespace nTOVAL100
