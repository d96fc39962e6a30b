#include "tMOXTraceDestination.h"

#include <cstring>

#include "../platform/moxDiagnostics.h"

namespace nTOVAL100 {

iTraceDestination& tMOXTraceDestination::put(const char* text, unsigned int length) {
  if (text == nullptr) return *this;
  // A printf precision is an int: a longer text goes out in parts, each ending at a NUL as the
  // whole text would.
  constexpr unsigned int kMaxPart = 0x40000000u;
  // A length of 0x50000000 without a NUL goes out as parts of 0x40000000 and 0x10000000.
  while (length > 0) {
    const unsigned int part = length < kMaxPart ? length : kMaxPart;
    // The search is bounded by part, so text needs no terminator within length.
    const void* nul = std::memchr(text, '\0', part);
    const unsigned int n = nul != nullptr ? static_cast<unsigned int>(static_cast<const char*>(nul) - text) : part;
    ssprintf("%.*s", static_cast<int>(n), text);
    if (nul != nullptr) break;
    text += part;
    length -= part;
  }
  return *this;
}

iTraceDestination& tMOXTraceDestination::put(const char* text) {
  ssprintf("%s", text != nullptr ? text : "");
  return *this;
}

char* tMOXTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  return inquireText(" --destination mox", buffer, size, needed);
}

const char* tMOXTraceDestination::getDescription() const { return "MOX print to debugger"; }

}  // namespace nTOVAL100
