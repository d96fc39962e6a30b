/*
 * Gives trace destinations their default behaviour, reducing the text-only put to the
 * length-bounded overload that a destination supplies.
 */
#include "tTraceDestinationBase.h"

#include <cstring>

#include "../support/internal/tTextWriter.h"

namespace nTOVAL100 {

iTraceDestination& tTraceDestinationBase::put(const char* text) {
  return put(text, text != nullptr ? static_cast<unsigned int>(std::strlen(text)) : 0u);
}

void tTraceDestinationBase::configure(int, char** const) {}

char* tTraceDestinationBase::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  // Needed counts the terminator, so tTrace::inquire commits 1 - 1 = 0 characters for this
  // destination.
  return inquireText("", buffer, size, needed);
}

// Nonzero means opened: on 0, tTrace::setDestination would turn back to the previous destination.
unsigned long tTraceDestinationBase::open() { return 1; }

void tTraceDestinationBase::close() {}

char* tTraceDestinationBase::inquireText(const char* text, char* buffer, unsigned int size, unsigned int* needed) {
  tTextWriter writer(buffer, size);
  writer.append(text);
  writer.finish(needed);
  return writer.position();
}

}  // namespace nTOVAL100
