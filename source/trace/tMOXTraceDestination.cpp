#include "tMOXTraceDestination.h"

#include "../config/tInquireWriter.h"
#include "../platform/moxDiagnostics.h"
#include "tNumberText.h"

namespace nTOVAL100 {

iTraceDestination& tMOXTraceDestination::put(const char* text, unsigned int length) {
  // "%.<length>s" prints at most length characters.
  char format[2 + tNumberText::kTextSize + 1] = {'%', '.'};
  const unsigned int digits = tNumberText::format(length, 10, format + 2);
  format[2 + digits] = 's';
  format[3 + digits] = '\0';
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  ssprintf(format, text != nullptr ? text : "");
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif
  return *this;
}

iTraceDestination& tMOXTraceDestination::put(const char* text) {
  ssprintf("%s", text != nullptr ? text : "");
  return *this;
}

void tMOXTraceDestination::configure(int, char** const) {}

char* tMOXTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  tInquireWriter writer(buffer, size);
  writer.append(" --destination mox");
  writer.finish(needed);
  return writer.position();
}

unsigned long tMOXTraceDestination::open() { return 1; }

void tMOXTraceDestination::close() {}

const char* tMOXTraceDestination::getDescription() const { return "MOX print to debugger"; }

}  // namespace nTOVAL100
